// The HTTP layer's own rules, spoken to over real sockets: replies go out
// uncompressed and unchanged, and bodies are read once, or not waited for
// when the request announces none.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "test_server.h"

using namespace ombrel;
using namespace ombrel::testing;
using nlohmann::json;

namespace {

// Sends `request` as it is and returns everything the server answers until
// it closes the connection (the request asks it to) or 10 seconds pass.
std::string raw_exchange(std::uint16_t port, const std::string& request) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return {};
  timeval timeout{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
    char buf[4096];
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) answer.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return answer;
}

}  // namespace

// Browsers offer Brotli and gzip; the library would take them up for JSON,
// HTML, CSS and scripts. Every reply must come back as it is.
TEST(HttpLayer, SendsEveryReplyUncompressedWhateverTheClientAccepts) {
  TestServer s;
  auto plain = s.client();
  // A project that compresses well, so a compressor would surely be used.
  std::string project = json{{"thumb", "data:image/jpeg;base64,AAAA"}, {"pad", std::string(300000, 'A')}}.dump();
  ASSERT_EQ(plain.Post("/api/project?name=Big", project, "application/json")->status, 200);

  struct Case {
    std::string path;
    int status;
  };
  const std::vector<Case> cases = {
      {"/api/project?name=Big", 200}, {"/api/projects", 200}, {"/", 200},
      {"/style.css", 200},            {"/js/main.js", 200},   {"/api/nothing", 404},
  };
  for (const char* accepted : {"br, gzip, deflate", "gzip, deflate, br, zstd", "gzip"}) {
    auto c = s.client();
    c.set_decompress(false);
    for (const auto& k : cases) {
      auto expected = plain.Get(k.path);
      auto r = c.Get(k.path, {{"Accept-Encoding", accepted}, {server::kKeyHeader, s.shared->access_key}});
      ASSERT_TRUE(r && expected) << k.path;
      EXPECT_EQ(r->status, k.status) << k.path;
      EXPECT_FALSE(r->has_header("Content-Encoding")) << k.path << " " << r->get_header_value("Content-Encoding");
      EXPECT_TRUE(r->body == expected->body) << k.path << ": the bytes differ";
      EXPECT_EQ(r->get_header_value("Content-Length"), std::to_string(r->body.size())) << k.path;
      // Page files are revalidated by their tag; API answers are never kept.
      const bool api = k.path.rfind("/api/", 0) == 0;
      EXPECT_EQ(r->get_header_value("Cache-Control"), api ? "no-store" : "no-cache") << k.path;
    }
  }
  EXPECT_EQ(plain.Get("/api/project?name=Big")->body, project);
  // The library's own answers (a refused origin) too.
  auto c = s.client();
  c.set_decompress(false);
  auto refused = c.Get("/api/projects", {{"Accept-Encoding", "br, gzip"}, {"Origin", "http://evil.example"},
                                          {server::kKeyHeader, s.shared->access_key}});
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 403);
  EXPECT_FALSE(refused->has_header("Content-Encoding"));
  EXPECT_EQ(json::parse(refused->body), json({{"error", "forbidden"}}));
}

// HTTP/1.1: a request with neither Content-Length nor chunks has no body.
// Routes that need none answer at once instead of waiting for one.
TEST(HttpLayer, APostWithoutALengthHasAnEmptyBody) {
  TestServer s;
  s.desktop->next_choice.path = s.root.path() / "chosen";
  const std::string host = "Host: 127.0.0.1:" + std::to_string(s.port) + "\r\n" + server::kKeyHeader + ": " +
                           s.shared->access_key + "\r\n";
  struct Case {
    std::string path;
    std::string answer;
  };
  const std::vector<Case> cases = {
      {"/api/app/ack", R"({"ok":true})"},
      {"/api/app/close-now", R"({"ok":true})"},
      {"/api/pick-folder", json{{"path", (s.root.path() / "chosen").string()}}.dump()},
      {"/api/project/rename", ""},  // needs a body: refused with the parser's message, not a wait
  };
  for (const auto& k : cases) {
    const std::string answer = raw_exchange(s.port, "POST " + k.path + " HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n");
    ASSERT_FALSE(answer.empty()) << k.path;
    const std::size_t end_of_head = answer.find("\r\n\r\n");
    ASSERT_NE(end_of_head, std::string::npos) << answer;
    const std::string body = answer.substr(end_of_head + 4);
    if (k.answer.empty()) {
      EXPECT_EQ(answer.rfind("HTTP/1.1 500", 0), 0u) << answer;
      EXPECT_NE(body.find("unexpected end of input"), std::string::npos) << body;
    } else {
      EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
      EXPECT_EQ(body, k.answer) << k.path;
    }
  }
  EXPECT_EQ(s.desktop->destroyed, 1);
}

// The body arrives whole however it is sent: with its length in one piece or
// in small pieces, or in chunks.
TEST(HttpLayer, ReadsBodiesSentWithALengthOrInChunks) {
  TestServer s;
  auto c = s.client();
  const std::string project = json{{"thumb", "data:image/jpeg;base64,AAAA"}, {"pad", std::string(1 << 20, 'z')}}.dump();
  auto whole = c.Post("/api/project?name=whole", project, "application/json");
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->status, 200) << whole->body;
  EXPECT_EQ(read_file(s.projects() / "whole.brv"), project);
  auto chunked = c.Post(
      "/api/project?name=chunked",
      [&](size_t offset, httplib::DataSink& sink) {
        if (offset < project.size()) {
          sink.write(project.data() + offset, std::min<std::size_t>(7777, project.size() - offset));
        } else {
          sink.done();
        }
        return true;
      },
      "application/json");
  ASSERT_TRUE(chunked);
  EXPECT_EQ(chunked->status, 200) << chunked->body;
  EXPECT_EQ(read_file(s.projects() / "chunked.brv"), project);
  // A length that promises more than is sent leaves nothing behind.
  const std::string head = "POST /api/project?name=short HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(s.port) +
                           "\r\n" + server::kKeyHeader + ": " + s.shared->access_key +
                           "\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n";
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(s.port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  const std::string sent = head + "{\"a\":";
  ASSERT_EQ(::send(fd, sent.data(), sent.size(), MSG_NOSIGNAL), static_cast<ssize_t>(sent.size()));
  ::shutdown(fd, SHUT_WR);
  char buf[512];
  while (::recv(fd, buf, sizeof buf, 0) > 0) {
  }
  ::close(fd);
  EXPECT_FALSE(fs::exists(s.projects() / "short.brv"));
}

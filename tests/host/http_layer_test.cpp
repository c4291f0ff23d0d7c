// The HTTP layer's own rules, spoken to over real sockets: replies go out
// uncompressed and unchanged, and bodies are read once, or not waited for
// when the request announces none.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

#include "test_server.h"

using namespace ombrel;
using namespace ombrel::testing;
using nlohmann::json;

namespace {

// Sends `request` in pieces of `piece` bytes (each its own send, with
// Nagle's delay off so that they leave one by one) and returns everything
// the server answers until it closes the connection (the request asks it
// to, or, with `shut`, the client's side is shut after the last piece and
// the server has read all there is) or 10 seconds pass.
std::string raw_exchange(std::uint16_t port, const std::string& request, std::size_t piece = SIZE_MAX,
                         bool shut = true) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return {};
  timeval timeout{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  const int yes = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  bool sent = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  for (std::size_t at = 0; sent && at < request.size();) {
    const ssize_t n = ::send(fd, request.data() + at, std::min(piece, request.size() - at), MSG_NOSIGNAL);
    sent = n > 0;
    at += sent ? static_cast<std::size_t>(n) : 0;
  }
  if (sent) {
    if (shut) ::shutdown(fd, SHUT_WR);
    char buf[4096];
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) answer.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return answer;
}

// The answers on one connection, split by their Content-Length.
struct Answer {
  int status = 0;
  std::string head;
  std::string body;
};
std::vector<Answer> split_answers(const std::string& text) {
  std::vector<Answer> answers;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end_of_head = text.find("\r\n\r\n", at);
    if (end_of_head == std::string::npos) break;
    Answer a;
    a.head = text.substr(at, end_of_head + 4 - at);
    a.status = std::atoi(a.head.c_str() + 9);
    const std::size_t length_at = a.head.find("Content-Length: ");
    const std::size_t length = length_at == std::string::npos ? 0 : std::strtoull(a.head.c_str() + length_at + 16, nullptr, 10);
    a.body = text.substr(end_of_head + 4, length);
    answers.push_back(a);
    at = end_of_head + 4 + length;
  }
  return answers;
}

// The request line and headers of a request to the test server, with the key.
std::string request_head(const TestServer& s, const std::string& line, const std::string& more = "") {
  return line + "\r\nHost: 127.0.0.1:" + std::to_string(s.port) + "\r\n" + server::kKeyHeader + ": " +
         s.shared->access_key + "\r\n" + more + "\r\n";
}

std::string save_request(const TestServer& s, const std::string& name, const std::string& body, const std::string& more = "") {
  return request_head(s, "POST /api/project?name=" + name + " HTTP/1.1",
                      "Content-Length: " + std::to_string(body.size()) + "\r\n" + more) + body;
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

// Requests and bodies arrive however the client's sends fall: a head split
// anywhere, a body in pieces smaller and larger than the server's reads, or
// all in one piece.
TEST(HttpLayer, ReadsRequestsArrivingInPiecesOfAnySize) {
  TestServer s;
  const std::string small = json{{"thumb", "data:image/jpeg;base64,AAAA"}, {"pad", std::string(5000, 'q')}}.dump();
  const std::string large = json{{"thumb", "data:image/jpeg;base64,AAAA"}, {"pad", std::string(3 << 20, 'r')}}.dump();
  // Many megabytes go to the disk in several writes while they arrive.
  const std::string huge = json{{"thumb", "data:image/jpeg;base64,AAAA"}, {"pad", std::string((9 << 20) + 3, 'h')}}.dump();
  struct Case {
    const std::string& body;
    std::size_t piece;
  };
  const std::vector<Case> cases = {
      {small, 1},        {small, 7},   {large, 4095},  {large, 65537},        {large, 1 << 20},
      {large, SIZE_MAX}, {huge, 4095}, {huge, 99991}, {huge, (4 << 20) + 1}, {huge, SIZE_MAX},
  };
  for (const auto& k : cases) {
    const std::string name = "p" + std::to_string(k.piece);
    const auto answers = split_answers(raw_exchange(s.port, save_request(s, name, k.body, "Connection: close\r\n"), k.piece));
    ASSERT_EQ(answers.size(), 1u) << k.piece;
    EXPECT_EQ(answers[0].status, 200) << k.piece << " " << answers[0].body;
    EXPECT_TRUE(read_file(s.projects() / (name + ".brv")) == k.body) << k.piece;
  }
}

// Requests sent one after another on a kept-alive connection, the later
// ones already received with the earlier one, are each answered in order:
// bodies of any kind, and no more requests than the connection allows.
TEST(HttpLayer, AnswersRequestsQueuedOnOneConnectionInOrder) {
  TestServer s;
  const std::string a = json{{"thumb", "data:image/jpeg;base64,AAAA"}, {"pad", std::string(600000, 'a')}}.dump();
  const std::string b = json{{"thumb", "data:image/jpeg;base64,BBBB"}, {"n", 2}}.dump();
  std::string chunked;
  for (std::size_t at = 0; at < b.size(); at += 5) {
    const std::string part = b.substr(at, 5);
    char size[16];
    std::snprintf(size, sizeof size, "%zx\r\n", part.size());
    chunked += size + part + "\r\n";
  }
  chunked += "0\r\n\r\n";
  const std::string get_a = request_head(s, "GET /api/project?name=a HTTP/1.1");
  const std::string all = save_request(s, "a", a) + get_a +
                          request_head(s, "POST /api/project?name=b HTTP/1.1", "Transfer-Encoding: chunked\r\n") +
                          chunked + request_head(s, "GET /api/project?name=b HTTP/1.1") + get_a + get_a;
  for (const std::size_t piece : {SIZE_MAX, std::size_t{1000}}) {
    // The connection stays open: only the server's own count may end it,
    // and a request already received must not wait for more bytes.
    const auto answers = split_answers(raw_exchange(s.port, all, piece, false));
    // The sixth request goes unanswered: the fifth closes the connection.
    ASSERT_EQ(answers.size(), 5u) << piece;
    const std::vector<std::string> bodies = {"", a, "", b, a};
    for (std::size_t i = 0; i < answers.size(); ++i) {
      EXPECT_EQ(answers[i].status, 200) << piece << " #" << i << " " << answers[i].body.substr(0, 200);
      if (bodies[i].empty()) {
        EXPECT_EQ(json::parse(answers[i].body).value("ok", false), true) << piece << " #" << i;
      } else {
        EXPECT_TRUE(answers[i].body == bodies[i]) << piece << " #" << i;
      }
    }
    EXPECT_NE(answers[4].head.find("Connection: close"), std::string::npos) << answers[4].head;
  }
}

// Saves one after another reuse the memory the last one was received into:
// each stores and checks only its own bytes, shorter or longer than the last.
TEST(HttpLayer, ASaveAfterALargerOneHoldsOnlyItsOwnBytes) {
  TestServer s;
  const std::string big = json{{"thumb", "data:image/jpeg;base64,BIG"}, {"pad", std::string(3 << 20, 'b')}}.dump();
  const std::string small = json{{"thumb", "data:image/jpeg;base64,SMALL"}}.dump();
  const std::string larger = json{{"thumb", "data:image/jpeg;base64,L"}, {"pad", std::string(5 << 20, 'l')}}.dump();
  struct Case {
    const char* what;
    std::string body;
    std::string stored;  // the project afterwards
  };
  const std::vector<Case> cases = {
      {"large", big, big},
      {"the large one cut short of its end", big.substr(0, big.size() - 2), big},
      {"small", small, small},
      {"the small one's start, whole only with the bytes after it", small.substr(0, small.size() - 1), small},
      {"larger than all before", larger, larger},
      {"large again", big, big},
  };
  for (const auto& k : cases) {
    const auto answers = split_answers(raw_exchange(s.port, save_request(s, "again", k.body, "Connection: close\r\n")));
    ASSERT_EQ(answers.size(), 1u) << k.what;
    const bool whole = k.body == k.stored;
    EXPECT_EQ(answers[0].status, whole ? 200 : 500) << k.what << " " << answers[0].body;
    if (!whole) {
      const std::string error = json::parse(answers[0].body).value("error", "");
      EXPECT_EQ(error.rfind("not valid project data: ", 0), 0u) << k.what << " " << error;
    }
    EXPECT_TRUE(read_file(s.projects() / "again.brv") == k.stored) << k.what;
  }
}

// A body the client stops sending, early or after several of the server's
// reads, saves nothing, and the server goes on serving.
TEST(HttpLayer, ABodyCutShortSavesNothing) {
  TestServer s;
  const std::string body = json{{"thumb", "data:image/jpeg;base64,AAAA"}, {"pad", std::string(2 << 20, 'c')}}.dump();
  for (const std::size_t sent : {std::size_t{5}, std::size_t{1} << 20}) {
    const std::string name = "cut" + std::to_string(sent);
    const std::string request = save_request(s, name, body);
    raw_exchange(s.port, request.substr(0, request.size() - body.size() + sent));
    EXPECT_FALSE(fs::exists(s.projects() / (name + ".brv"))) << sent;
  }
  auto r = s.client().Get("/api/projects");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
}

// A save that fails part way, however far its body went to the disk, keeps
// the project saved before and leaves no temporary file: a body cut short,
// one that turns out not to be JSON at its very end or in its middle, and
// one over the size limit.
TEST(HttpLayer, AFailedSaveKeepsTheOldProjectAndLeavesNoTemporaryFile) {
  TestServer s;
  const std::string old_project = json{{"thumb", "data:image/jpeg;base64,OLD"}}.dump();
  const std::string body = json{{"thumb", "data:image/jpeg;base64,NEW"}, {"pad", std::string(9 << 20, 'n')}}.dump();
  std::string broken_middle = body;
  broken_middle[5 << 20] = '"';
  struct Case {
    const char* what;
    std::string request;
    int status;  // 0: the connection is cut, the answer does not matter
    bool not_json = false;
  };
  const std::string save_head = request_head(s, "POST /api/project?name=keep HTTP/1.1",
                                             "Content-Length: " + std::to_string(body.size()) + "\r\n");
  const std::vector<Case> cases = {
      {"cut after a few bytes", save_head + body.substr(0, 5), 0},
      {"cut after several writes", save_head + body.substr(0, (6 << 20) + 7), 0},
      {"text after the value", save_request(s, "keep", body + "x"), 500, true},
      {"broken in the middle", save_request(s, "keep", broken_middle), 500, true},
      {"over the limit", request_head(s, "POST /api/project?name=keep HTTP/1.1",
                                      "Content-Length: " + std::to_string(server::kMaxBodyBytes + 1) + "\r\n") +
                             body.substr(0, 1 << 20),
       413},
  };
  for (const auto& k : cases) {
    write_file(s.projects() / "keep.brv", old_project);
    const auto answers = split_answers(raw_exchange(s.port, k.request));
    if (k.status) {
      ASSERT_EQ(answers.size(), 1u) << k.what;
      EXPECT_EQ(answers[0].status, k.status) << k.what << " " << answers[0].body;
      const std::string error = json::parse(answers[0].body).value("error", "");
      if (k.not_json) {
        EXPECT_EQ(error.rfind("not valid project data: ", 0), 0u) << k.what << " " << error;
      }
    }
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(s.projects())) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"keep.brv"}) << k.what;
    EXPECT_EQ(read_file(s.projects() / "keep.brv"), old_project) << k.what;
  }
  // The disk refuses a write part way (here past a limit on file sizes, with
  // some of the body written): the save fails with the system's message.
  {
    write_file(s.projects() / "keep.brv", old_project);
    const auto old_signal = std::signal(SIGXFSZ, SIG_IGN);  // the write fails rather than the process
    rlimit old_limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    rlimit small = old_limit;
    small.rlim_cur = 6 << 20;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto answers = split_answers(raw_exchange(s.port, save_request(s, "keep", body)));
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_signal);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].status, 500);
    EXPECT_EQ(json::parse(answers[0].body).value("error", ""), std::generic_category().message(EFBIG));
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(s.projects())) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"keep.brv"});
    EXPECT_EQ(read_file(s.projects() / "keep.brv"), old_project);
  }
  // The connection layer is still sound: the same body saves whole.
  const auto answers = split_answers(raw_exchange(s.port, save_request(s, "keep", body, "Connection: close\r\n")));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].status, 200) << answers[0].body;
  EXPECT_TRUE(read_file(s.projects() / "keep.brv") == body);
}

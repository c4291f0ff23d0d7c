// The API key: only requests that carry it (cookie or header) reach the API;
// opening the page with it stores it in a cookie; the page files stay public.
#include <gtest/gtest.h>

#include "server/access_key.h"
#include "test_server.h"

using namespace ombrel;
using namespace ombrel::server;
using namespace ombrel::testing;
using nlohmann::json;

TEST(AccessKey, NewKeysAreLongAndDiffer) {
  std::error_code ec;
  const std::string a = new_access_key(ec), b = new_access_key(ec);
  ASSERT_FALSE(ec);
  EXPECT_EQ(a.size(), 64u);  // 256 bits
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos) << a;
  EXPECT_NE(a, b);
  EXPECT_EQ(page_address(18460, a), "http://127.0.0.1:18460/?key=" + a);
}

TEST(AccessKey, CookieAndHeaderMatching) {
  const std::string key = "0123456789abcdef";
  struct Case {
    const char* cookie;
    const char* header;
    bool ok;
  };
  const Case cases[] = {
      {"", "", false},
      {"", "0123456789abcdef", true},
      {"", "0123456789abcdeF", false},
      {"", "0123456789abcde", false},
      {"", "0123456789abcdef0", false},
      {"ombrel_key_18460=0123456789abcdef", "", true},
      {"theme=dark; ombrel_key_18460=0123456789abcdef; x=1", "", true},
      {"theme=dark;ombrel_key_18460=0123456789abcdef", "", true},
      {"ombrel_key_18461=0123456789abcdef", "", false},   // another port's cookie
      {"xombrel_key_18460=0123456789abcdef", "", false},
      {"ombrel_key_18460=wrong", "", false},
      {"ombrel_key_18460=wrong", "0123456789abcdef", true},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(carries_key(k.cookie, k.header, key, 18460), k.ok) << k.cookie << " | " << k.header;
  }
  // Without a key of its own the server accepts nothing, not even an empty one.
  EXPECT_FALSE(carries_key("ombrel_key_18460=", "", "", 18460));
  EXPECT_FALSE(carries_key("", "", "", 18460));
}

TEST(AccessKey, ApiRefusesRequestsWithoutTheKeyAndDoesNothing) {
  TestServer s;
  auto stranger = s.keyless_client();
  const auto refused = [](const httplib::Result& r) {
    return r && r->status == 403 && json::parse(r->body) == json({{"error", "missing or wrong key"}});
  };
  EXPECT_TRUE(refused(stranger.Get("/api/projects")));
  EXPECT_TRUE(refused(stranger.Get("/api/nothing-here")));
  // Another spelling of the same path is the same path.
  EXPECT_TRUE(refused(stranger.Get("/%61pi/settings")));
  EXPECT_TRUE(refused(stranger.Post("/api/project?name=planted", "{}", "application/json")));
  EXPECT_TRUE(refused(stranger.Post("/api/settings", R"({"projectsFolder":"/tmp/elsewhere"})", "application/json")));
  EXPECT_TRUE(refused(stranger.Get("/api/settings", {{"X-Ombrel-Key", s.shared->access_key + "0"}})));
  EXPECT_TRUE(refused(stranger.Get("/api/settings", {{"Cookie", key_cookie_name(s.port) + "=nope"}})));
  EXPECT_FALSE(fs::exists(s.projects() / "planted.brv"));
  EXPECT_NE(s.projects(), fs::path("/tmp/elsewhere"));

  // With the key, by header or by cookie, the API answers.
  auto by_header = stranger.Get("/api/settings", {{"X-Ombrel-Key", s.shared->access_key}});
  ASSERT_TRUE(by_header);
  EXPECT_EQ(by_header->status, 200);
  auto by_cookie = stranger.Get("/api/settings", {{"Cookie", "a=b; " + key_cookie_name(s.port) + "=" + s.shared->access_key}});
  ASSERT_TRUE(by_cookie);
  EXPECT_EQ(by_cookie->status, 200);

  // The page files stay public.
  for (const char* path : {"/", "/style.css", "/js/main.js"}) {
    auto r = stranger.Get(path);
    ASSERT_TRUE(r) << path;
    EXPECT_EQ(r->status, 200) << path;
  }
}

TEST(AccessKey, OpeningThePageWithTheKeySetsTheCookieAndDropsTheKey) {
  TestServer s;
  auto c = s.keyless_client();
  const std::string key = s.shared->access_key;
  struct Case {
    std::string target;
    std::string location;
    bool cookie;
  };
  const std::vector<Case> cases = {
      {"/?key=" + key, "/", true},
      {"/?key=" + key + "&test=1", "/?test=1", true},
      // (the test client decodes the Location header it receives)
      {"/?lang=a%20b&key=" + key, "/?lang=a b", true},
      {"/?key=wrong&test=1", "/?test=1", false},
      {"/?key=", "/", false},
  };
  for (const auto& k : cases) {
    auto r = c.Get(k.target);
    ASSERT_TRUE(r) << k.target;
    EXPECT_EQ(r->status, 303) << k.target;
    EXPECT_EQ(r->get_header_value("Location"), k.location) << k.target;
    EXPECT_EQ(r->get_header_value("Cache-Control"), "no-store");
    if (k.cookie) {
      EXPECT_EQ(r->get_header_value("Set-Cookie"),
                key_cookie_name(s.port) + "=" + key + "; HttpOnly; SameSite=Strict; Path=/")
          << k.target;
    } else {
      EXPECT_FALSE(r->has_header("Set-Cookie")) << k.target;
    }
  }
}

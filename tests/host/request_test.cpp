/*
 * Table-driven checks of the server's request helpers. decode_target splits a target into a path
 * and a query map. origin_allowed and host_allowed compare request headers against port 18460.
 * content_type_for picks a type from a file extension, etag_matches reads an If-None-Match list,
 * and json_text reads a string member.
 */
#include <gtest/gtest.h>

#include "server/page_files.h"
#include "server/request.h"

using namespace ombrel::server;

// The cases show that '+' becomes a space in the query but not in the path, that a repeated key
// keeps its last value, and that empty pairs are skipped. Only the first '=' splits a pair, and a
// key with no '=' maps to "". A cut or invalid percent-encoded byte sequence becomes the same
// three bytes in the path and the query alike, and a target that is not a path ("*" or a broken
// URL) gives "/".
TEST(DecodeTarget, PathAndQuery) {
  struct Case {
    std::string target, path;
    std::map<std::string, std::string> query;
  };
  const std::vector<Case> cases = {
      {"/", "/", {}},
      {"/api/project?name=Sky+Day", "/api/project", {{"name", "Sky Day"}}},
      {"/a%20b+c", "/a b+c", {}},
      {"/x?name=a+b&name=c%20d", "/x", {{"name", "c d"}}},
      {"/x?&&flag&k=v=w", "/x", {{"flag", ""}, {"k", "v=w"}}},
      {"/x?n=%FF", "/x", {{"n", "\xef\xbf\xbd"}}},
      {"/%E2%82", "/\xef\xbf\xbd", {}},
      {"/x?backup", "/x", {{"backup", ""}}},
      {"*", "/", {}},
      {"http://[bad", "/", {}},
  };
  for (const auto& c : cases) {
    std::string path;
    std::map<std::string, std::string> query;
    // path and query are out parameters, declared fresh for each case so no earlier result leaks
    // into the comparison.
    decode_target(c.target, path, query);
    EXPECT_EQ(path, c.path) << c.target;
    EXPECT_EQ(query, c.query) << c.target;
  }
}

TEST(OriginCheck, OnlyOurOwnPageOrigin) {
  struct Case {
    std::string origin;
    bool ok;
  };
  const std::vector<Case> cases = {
      {"http://127.0.0.1:18460", true},  {"http://localhost:18460", true},
      {"http://127.0.0.1:18461", false}, {"http://localhost:8080", false},
      {"null", false},                   {"http://evil.example:18460", false},
      {"http://127.0.0.1:", false},      {"https://127.0.0.1:18460", false},
      {"http://127.0.0.1:18460/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(origin_allowed(c.origin, 18460), c.ok) << c.origin;
}

// The Host value must carry the port, and the name is compared without regard to case
// ("LOCALHOST:18460" passes).
TEST(HostCheck, RefusesOtherNames) {
  struct Case {
    std::string host;
    bool ok;
  };
  const std::vector<Case> cases = {
      {"127.0.0.1:18460", true},       {"localhost:18460", true},   {"LOCALHOST:18460", true},
      {"evil.example:18460", false},   {"127.0.0.1", false},        {"127.0.0.1:18461", false},
      {"attacker.rebind.test", false}, {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(host_allowed(c.host, 18460), c.ok) << c.host;
}

// The extension is matched without regard to case, and anything unlisted, ".txt" included, or a
// name with no extension falls back to application/octet-stream.
TEST(ContentType, FromExtensionIgnoringCase) {
  struct Case {
    std::string name, type;
  };
  const std::vector<Case> cases = {
      {"app.js", "text/javascript; charset=utf-8"}, {"index.html", "text/html; charset=utf-8"},
      {"a.json", "application/json"},             {"style.css", "text/css; charset=utf-8"},
      {"ICON.SVG", "image/svg+xml"},               {"x.png", "image/png"},
      {"f.ico", "image/x-icon"},                   {"README", "application/octet-stream"},
      {"a.txt", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(content_type_for(c.name), c.type) << c.name;
}

// A match is the exact quoted tag, its W/ weak form, any item of a comma list with spaces or tabs
// around it, or "*". An unquoted tag, a longer tag and a partial overlap do not match.
TEST(EtagMatches, ListsWeakFormsAndTheStar) {
  struct Case {
    std::string header;
    bool match;
  };
  const std::vector<Case> cases = {
      {"\"abc\"", true},          {"W/\"abc\"", true},      {"\"x\", \"abc\"", true},
      {"\"x\",\t\"abc\" ", true}, {"*", true},               {"", false},
      {"abc", false},             {"\"abcd\"", false},       {"\"ab\", \"bc\"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(etag_matches(c.header, "\"abc\""), c.match) << c.header;
}

// Numbers, null, a missing key and a value that is not an object all read as "".
TEST(JsonText, NonStringsReadAsEmpty) {
  const auto v = nlohmann::json::parse(R"({"a":"x","b":5,"c":null})");
  EXPECT_EQ(json_text(v, "a"), "x");
  EXPECT_EQ(json_text(v, "b"), "");
  EXPECT_EQ(json_text(v, "c"), "");
  EXPECT_EQ(json_text(v, "missing"), "");
  EXPECT_EQ(json_text(nlohmann::json::array(), "a"), "");
}

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "util/json_check.h"

using ombrel::util::json_error;
using ombrel::util::parse_json;

// Where the texts are plain JSON without a NUL byte or a byte order mark,
// the rule is exactly the full parser's.
TEST(JsonCheck, AgreesWithTheFullParser) {
  const std::vector<std::string> texts = {
      "{}", "[]", "0", "-0", "1.5e+10", "1e-400", "\"x\"", "true", "false", "null", " {\"a\" : [1, 2, {\"b\": null}]} ",
      R"({"thumb":"data:image/jpeg;base64,/9j/AAAA","layers":[{"data":"QUJDREVGR0hJSktMTU5PUA=="}]})",
      R"("caf\u00e9 \ud83c\udfa8 \"q\" \\ \/ \b\f\n\r\t \u0000")", "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xa8\"",
      // integers past 64 bits still fit a double
      "[100000000000000000000, -123456789012345678901234567890]",
      // refused
      "", " ", "{", "}", "[1,]", "{\"a\":1,}", "{\"a\"}", "{a:1}", "[1 2]", "01", "1.", ".5", "-", "1e", "+1",
      "tru", "nul", "\"open", "\"tab\there\"", "\"\\x\"", "\"\\u12g4\"", "\"\\ud800\"", "\"\\udc00\"",
      "\"\\ud800\\u0041\"", "\"\xff\"", "\"\xc0\xaf\"", "\"\xed\xa0\x80\"", "\"\xe2\x82\"", "{} {}", "[]]", "[[]",
      "{\"a\":1}x", "NaN", "{\"w\":1e400}", "[-1e309]", "[1,2,3,\"" + std::string(40, 'z') + "\x01\"]",
  };
  for (const auto& t : texts) EXPECT_EQ(json_error(t).empty(), nlohmann::json::accept(t)) << t;
}

// What the full parser lets through and the rule refuses: it stops at a NUL
// byte and skips a byte order mark, which the page never sends.
TEST(JsonCheck, RefusesWhatThePermissiveParserLetsThrough) {
  const std::vector<std::string> texts = {
      std::string("{\"a\":1}\0", 8),
      std::string("{\"a\":1}\0garbage", 15),
      std::string("[100000000000000000000]\0]", 25),
      "\xEF\xBB\xBF{}",
      std::string(2000, '[') + std::string(2000, ']'),
  };
  for (const auto& t : texts) {
    EXPECT_FALSE(json_error(t).empty()) << t.size();
    nlohmann::json value;
    std::string error;
    EXPECT_FALSE(parse_json(t, value, error));
    EXPECT_EQ(error, json_error(t));
  }
}

TEST(JsonCheck, MessagesNameTheLineAndColumn) {
  EXPECT_NE(json_error("{\n  \"a\": tru }").find("line 2, column 11"), std::string::npos) << json_error("{\n\"a\": tru }");
  EXPECT_NE(json_error("{\"w\":1e400}").find("number overflow"), std::string::npos) << json_error("{\"w\":1e400}");
}

TEST(JsonCheck, ParsesTheValue) {
  nlohmann::json value;
  std::string error;
  ASSERT_TRUE(parse_json(R"({"from":"cat","n":[1,2.5]})", value, error)) << error;
  EXPECT_EQ(value, nlohmann::json({{"from", "cat"}, {"n", {1, 2.5}}}));
  EXPECT_TRUE(error.empty());
}

// A body read into a string with spare capacity is checked in place: what
// lies past its end must not count.
TEST(JsonCheck, IgnoresBytesPastTheEndOfTheText) {
  std::string text = "[1]" + std::string(100, 'x');
  text.resize(3);
  ASSERT_GE(text.capacity() - text.size(), ombrel::util::kJsonSpareBytes);
  EXPECT_EQ(json_error(text), "");
  std::string cut = "[1,2" + std::string(100, ']');
  cut.resize(4);
  EXPECT_NE(json_error(cut), "");
}

// Project files are long strings; a fault anywhere in one is found.
TEST(JsonCheck, LongStringsWithAFaultAtEveryOffset) {
  const std::string base = "{\"data\":\"" + std::string(300, 'Q') + "\"}";
  ASSERT_EQ(json_error(base), "");
  for (std::size_t at = 9; at < 9 + 70; ++at) {
    for (const char bad : {'\x01', '"', '\\', '\xff'}) {
      std::string t = base;
      t[at] = bad;
      EXPECT_NE(json_error(t), "") << at << " " << int(bad);
    }
  }
}

// Large texts are checked one after another with the same parser, holding
// what the one before left in it: each gets its own verdict, a short text
// after a long one included.
TEST(JsonCheck, LargeTextsInARowEachGetTheirOwnVerdict) {
  const std::string pad(3 << 20, 'Q');
  const std::string whole = "{\"data\":\"" + pad + "\",\"n\":[1,2]}";
  struct Case {
    const char* what;
    std::string text;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"whole", whole, true},
      {"the same cut short", whole.substr(0, whole.size() - 3), false},
      {"shorter and whole", "[\"" + pad.substr(0, 2 << 20) + "\"]", true},
      {"a NUL after the value", whole + std::string(1, '\0'), false},
      {"an integer past 64 bits", "[\"" + pad + "\",100000000000000000000]", true},
      {"a number past a double", "[\"" + pad + "\",1e400]", false},
      {"invalid UTF-8 at the end", "[\"" + pad + "\xff\"]", false},
      {"whole again", whole, true},
  };
  for (int round = 0; round < 2; ++round) {
    for (const auto& k : cases) EXPECT_EQ(json_error(k.text).empty(), k.valid) << k.what << " " << json_error(k.text);
  }
}

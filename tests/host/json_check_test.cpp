#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "util/json_check.h"

using ombrel::util::is_json;

// The quick check must never accept what the full parser refuses, and should
// agree with it everywhere else.
TEST(JsonCheck, AgreesWithTheFullParser) {
  const std::vector<std::string> texts = {
      "{}", "[]", "0", "-0", "1.5e+10", "\"x\"", "true", "false", "null", " {\"a\" : [1, 2, {\"b\": null}]} ",
      "\xEF\xBB\xBF{}", R"({"thumb":"data:image/jpeg;base64,/9j/AAAA","layers":[{"data":"QUJDREVGR0hJSktMTU5PUA=="}]})",
      R"("caf\u00e9 \ud83c\udfa8 \"q\" \\ \/ \b\f\n\r\t")", "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xa8\"",
      // refused
      "", " ", "{", "}", "[1,]", "{\"a\":1,}", "{\"a\"}", "{a:1}", "[1 2]", "01", "1.", ".5", "-", "1e", "+1",
      "tru", "nul", "\"open", "\"tab\there\"", "\"\\x\"", "\"\\u12g4\"", "\"\\ud800\"", "\"\\udc00\"",
      "\"\\ud800\\u0041\"", "\"\xff\"", "\"\xc0\xaf\"", "\"\xed\xa0\x80\"", "\"\xe2\x82\"", "{} {}", "[]]", "[[]",
      "{\"a\":1}x", "NaN", "[1,2,3,\"" + std::string(40, 'z') + "\x01\"]",
  };
  for (const auto& t : texts) EXPECT_EQ(is_json(t), nlohmann::json::accept(t)) << t;
}

TEST(JsonCheck, DeepNestingDoesNotOverflowTheStack) {
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  EXPECT_TRUE(is_json(deep));
  EXPECT_FALSE(is_json(std::string(200000, '[')));
}

TEST(JsonCheck, LongStringsWithEscapesAndUnicodeAtEveryOffset) {
  for (int offset = 0; offset < 16; ++offset) {
    std::string s = "\"" + std::string(static_cast<std::size_t>(offset), 'a') + "\\n\xc3\xa9" + std::string(20, 'b') + "\"";
    EXPECT_TRUE(is_json(s)) << offset;
    s.insert(s.size() - 3, 1, '\x1f');
    EXPECT_FALSE(is_json(s)) << offset;
  }
}

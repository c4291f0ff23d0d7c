/*
 * Checks the texts base64_decode accepts and its exact error messages. Also checks that
 * base64_append_loose accepts missing padding and only ever appends to its output.
 */
#include <gtest/gtest.h>

#include "util/base64.h"

using ombrel::util::base64_decode;

TEST(Base64, DecodesStandardText) {
  struct Case {
    std::string in, out;
  };
  // Padding yields one and two bytes ("Zg==", "Zm8="), and "+/" covers the two symbols outside
  // letters and digits.
  const std::vector<Case> cases = {
      {"", ""}, {"Zg==", "f"}, {"Zm8=", "fo"}, {"Zm9v", "foo"}, {"Zm9vYmFy", "foobar"}, {"+/+/", "\xfb\xff\xbf"},
  };
  for (const auto& c : cases) {
    std::string out, error;
    EXPECT_TRUE(base64_decode(c.in, out, error)) << c.in << ": " << error;
    EXPECT_EQ(out, c.out);
  }
}

TEST(Base64, ReportsEachErrorWithItsMessage) {
  struct Case {
    std::string in, error;
  };
  // Offsets count characters from zero: in "Zm-v" the dash is the third character, offset 2.
  // "Zh==" fails because its second symbol leaves set bits beyond the one decoded byte.
  const std::vector<Case> cases = {
      {"Zm9v!A==", "Invalid symbol 33, offset 4."},
      {"Zm-v", "Invalid symbol 45, offset 2."},
      {"Zm9vY", "Invalid input length: 5"},
      {"Zm9v\n", "Invalid symbol 10, offset 4."},
      {"Zh==", "Invalid last symbol 104, offset 1."},
      {"Zm9", "Invalid padding"},
      {"Zg=", "Invalid padding"},
      {"Z===", "Invalid symbol 61, offset 1."},
      {"Zg==Zg==", "Invalid symbol 61, offset 2."},
      {"Zm=v", "Invalid symbol 61, offset 2."},
  };
  for (const auto& c : cases) {
    std::string out, error;
    EXPECT_FALSE(base64_decode(c.in, out, error)) << c.in;
    EXPECT_EQ(error, c.error) << c.in;
  }
}

// The loose reading of layer pictures: whole groups go through the fast
// path, the tail and any padding one character at a time, and a refusal
// leaves what `out` already held.
TEST(Base64, LooseReadingAppendsWhatThePageReaderTakes) {
  struct Case {
    std::string in;
    bool ok;
    std::string out;
  };
  // Unlike the strict reader, this one lets "Zg" and "Zm8" pass without padding, but a single
  // leftover symbol ("Zm9vY") or a lone "=" still fails.
  const std::vector<Case> cases = {
      {"", true, ""},           {"Zm9vYmFy", true, "foobar"}, {"Zg==", true, "f"},   {"Zg", true, "f"},
      {"Zm8=", true, "fo"},     {"Zm8", true, "fo"},          {"+/+/", true, "\xfb\xff\xbf"},
      {"Zm9vY", false, ""},     {"Zg=", false, ""},           {"Z===", false, ""},   {"Zg==Zg==", false, ""},
      {"Zm9v!A==", false, ""},  {"Zm-v", false, ""},          {"Zm9v\n", false, ""}, {"Zm=v", false, ""},
  };
  for (const auto& c : cases) {
    // Starting from a prefix shows that success appends and a refusal appends nothing.
    std::string out = "kept:";
    EXPECT_EQ(ombrel::util::base64_append_loose(c.in, out), c.ok) << c.in;
    EXPECT_EQ(out, "kept:" + c.out) << c.in;
  }
}

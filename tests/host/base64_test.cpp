#include <gtest/gtest.h>

#include "util/base64.h"

using ombrel::util::base64_decode;

TEST(Base64, DecodesStandardText) {
  struct Case {
    std::string in, out;
  };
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

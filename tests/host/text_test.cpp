/*
 * Unit tests for the text helpers: name cleaning with its character and byte caps, percent
 * decoding and encoding, UTF-8 repair and minute time stamps. Each test runs a table of inputs and
 * prints the failing input next to the mismatch.
 */
#include <gtest/gtest.h>

#include "util/text.h"
#include "util/time_format.h"

using namespace ombrel::util;

TEST(CleanName, FollowsTheNamingRules) {
  struct Case {
    std::string in, out;
  };
  const std::string hundred(100, 'a');
  const std::vector<Case> cases = {
      {"Sky: Day/Night?", "Sky DayNight"},
      {"   ", "Untitled"},
      {"<>:\"/\\|?*", "Untitled"},
      {"", "Untitled"},
      {hundred, std::string(80, 'a')},
      {"tab\there", "tabhere"},
      {"a\x7f" "b", "ab"},
      {"x\xc2\x85y", "xy"},                      // U+0085 is a control character
      {"\xe3\x80\x80 Cat \xc2\xa0", "Cat"},      // ideographic and no-break spaces trimmed
      {"\xe2\x80\x83" "Dog\xe2\x80\xa8", "Dog"},   // em space, line separator
      {"caf\xc3\xa9", "caf\xc3\xa9"},
  };
  for (const auto& c : cases) EXPECT_EQ(clean_name(c.in), c.out) << c.in;
}

TEST(CleanName, CountsCharactersAndCapsBytesBetweenCharacters) {
  const auto repeat = [](const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
  };
  const std::string e_acute = "\xc3\xa9", cjk = "\xe4\xb8\xad", emoji = "\xf0\x9f\x8e\xa8";
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {repeat(e_acute, 85), repeat(e_acute, 80)},          // 80 characters, 160 bytes
      {repeat(cjk, 79), repeat(cjk, 66)},                  // 198 bytes: a 67th would pass 200
      {repeat(emoji, 59), repeat(emoji, 50)},              // exactly 200 bytes
      {"a" + repeat(emoji, 60), "a" + repeat(emoji, 49)},  // never half a character
  };
  for (const auto& c : cases) {
    EXPECT_EQ(clean_name(c.in), c.out) << c.in;
    // The byte cap is checked on every case, apart from the exact expected output.
    EXPECT_LE(clean_name(c.in).size(), kCleanNameMaxBytes);
  }
}

TEST(CleanName, TrimsAfterRemovingAndCutsAfterTrimming) {
  // The question marks are removed first, which leaves the spaces for trimming to drop.
  EXPECT_EQ(clean_name("?  Cat  ?"), "Cat");
  // The five leading spaces are trimmed before the 80-character cut, so 80 letters remain, not 75.
  EXPECT_EQ(clean_name(std::string(5, ' ') + std::string(90, 'b')), std::string(80, 'b'));
}

TEST(PercentDecode, Table) {
  struct Case {
    std::string in;
    bool plus;
    std::string out;
  };
  // The flag decides whether '+' becomes a space, and malformed escapes stay literal, while
  // decoded bytes that form invalid UTF-8 are repaired.
  const std::vector<Case> cases = {
      {"a%20b", false, "a b"},
      {"a+b", false, "a+b"},
      {"a+b", true, "a b"},
      {"%zz", false, "%zz"},
      {"100%", false, "100%"},
      {"%C3%A9", false, "\xc3\xa9"},
      {"%FF", false, "\xef\xbf\xbd"},
      {"%E2%82", false, "\xef\xbf\xbd"},
      {"%ED%A0%80", false, "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // a UTF-16 surrogate is not UTF-8
  };
  for (const auto& c : cases) EXPECT_EQ(percent_decode(c.in, c.plus), c.out) << c.in;
}

TEST(Utf8, RepairsInvalidSequences) {
  EXPECT_EQ(to_valid_utf8("ok"), "ok");
  EXPECT_EQ(to_valid_utf8("\xc0\xaf"), "\xef\xbf\xbd\xef\xbf\xbd");
  EXPECT_EQ(to_valid_utf8("a\xe2\x82"), "a\xef\xbf\xbd");
  EXPECT_EQ(to_valid_utf8("\xf0\x9f\x8e\xa8"), "\xf0\x9f\x8e\xa8");
}

TEST(TimeStamp, IsYearMonthDayHourMinute) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  // tm_mon counts from zero, so 0 is printed as 01, and every field is zero-padded, giving 12
  // characters.
  t.tm_mon = 0;
  t.tm_mday = 5;
  t.tm_hour = 7;
  t.tm_min = 3;
  EXPECT_EQ(stamp_minutes(t), "202601050703");
  // The live clock's value varies, so only its length is checked.
  EXPECT_EQ(local_stamp_minutes(std::chrono::system_clock::now()).size(), 12u);
}

TEST(PercentEncode, KeepsOnlyUnreservedCharacters) {
  EXPECT_EQ(percent_encode("a b&c=d/\xc3\xa9~-._Z9"), "a%20b%26c%3Dd%2F%C3%A9~-._Z9");
  // The round trip holds with plus enabled because the encoder escapes '+', so no literal '+' is
  // left to become a space.
  EXPECT_EQ(percent_decode(percent_encode("x+y %"), true), "x+y %");
}

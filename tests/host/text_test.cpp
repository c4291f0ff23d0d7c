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

TEST(CleanName, CountsCharactersNotBytes) {
  std::string eighty_five;
  for (int i = 0; i < 85; ++i) eighty_five += "\xc3\xa9";  // é, two bytes each
  const std::string cleaned = clean_name(eighty_five);
  EXPECT_EQ(cleaned.size(), 160u);
  std::string emoji;
  for (int i = 0; i < 81; ++i) emoji += "\xf0\x9f\x8e\xa8";  // four bytes each
  EXPECT_EQ(clean_name(emoji).size(), 320u);
}

TEST(CleanName, TrimsAfterRemovingAndCutsAfterTrimming) {
  EXPECT_EQ(clean_name("?  Cat  ?"), "Cat");
  EXPECT_EQ(clean_name(std::string(5, ' ') + std::string(90, 'b')), std::string(80, 'b'));
}

TEST(PercentDecode, Table) {
  struct Case {
    std::string in;
    bool plus;
    std::string out;
  };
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
  t.tm_mon = 0;
  t.tm_mday = 5;
  t.tm_hour = 7;
  t.tm_min = 3;
  EXPECT_EQ(stamp_minutes(t), "202601050703");
  EXPECT_EQ(local_stamp_minutes(std::chrono::system_clock::now()).size(), 12u);
}

#include <gtest/gtest.h>

#include "server/storage.h"

using namespace ombrel::server;

TEST(ScanHead, FindsThumbAndSize) {
  struct Case {
    std::string head;
    std::optional<std::string> thumb;
    std::uint64_t width, height;
  };
  const std::vector<Case> cases = {
      {R"({"thumb":"data:image/jpeg;base64,AAA","app":"x","width":640,"height":480,"layers":[]})",
       "data:image/jpeg;base64,AAA", 640, 480},
      {R"({"thumb":"data:image/jpeg;base64,AAA)", std::nullopt, 0, 0},  // cut off before its closing quote
      {R"({"width": 640,"height":12})", std::nullopt, 0, 12},            // a space after the colon
      {R"({"thumb":null,"width":7})", std::nullopt, 7, 0},
      {R"({"thumb":"abc","width":"9"})", std::nullopt, 0, 0},
      {"", std::nullopt, 0, 0},
  };
  for (const auto& c : cases) {
    const ProjectHead h = scan_head(c.head);
    EXPECT_EQ(h.thumb, c.thumb) << c.head;
    EXPECT_EQ(h.width, c.width) << c.head;
    EXPECT_EQ(h.height, c.height) << c.head;
  }
}

TEST(Backups, KeepsTheFiveNewestOfOneProjectOnly) {
  std::vector<std::string> names;
  for (int m = 0; m < 7; ++m) names.push_back("Cat 20260101120" + std::to_string(m) + ".brv");
  for (int m = 0; m < 7; ++m) names.push_back("Cat 2 20260101120" + std::to_string(m) + ".brv");
  names.push_back("Cat 2026.brv");
  names.push_back("cat 202601011200.brv");
  names.push_back("Cat 20260101120x.brv");
  const auto removed = backups_to_remove("Cat", names);
  EXPECT_EQ(removed, (std::vector<std::string>{"Cat 202601011200.brv", "Cat 202601011201.brv"}));
  const auto removed2 = backups_to_remove("Cat 2", names);
  EXPECT_EQ(removed2, (std::vector<std::string>{"Cat 2 202601011200.brv", "Cat 2 202601011201.brv"}));
  EXPECT_TRUE(backups_to_remove("Dog", names).empty());
}

TEST(ProjectPath, UsesTheCleanName) {
  EXPECT_EQ(project_path("/p", "Sky: Day/Night?"), std::filesystem::path("/p/Sky DayNight.brv"));
  EXPECT_EQ(project_path("/p", "  "), std::filesystem::path("/p/Untitled.brv"));
}

TEST(FileTime, BeforeNineteenSeventyIsZero) {
  using namespace std::chrono;
  const auto epoch = file_clock::from_sys(system_clock::time_point{});
  EXPECT_EQ(file_time_millis(epoch - hours(24)), 0);
  EXPECT_EQ(file_time_millis(epoch + milliseconds(1234)), 1234);
}

#include <gtest/gtest.h>

#include <fstream>

#include "platform/platform.h"
#include "server/storage.h"
#include "test_server.h"
#include "util/text.h"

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
      // Numbers that do not fit 64 bits are 0, never a wrapped value.
      {R"({"width":99999999999999999999999,"height":18446744073709551615})", std::nullopt, 0,
       18446744073709551615ull},
      {R"({"width":18446744073709551616})", std::nullopt, 0, 0},
  };
  for (const auto& c : cases) {
    const ProjectHead h = scan_head(c.head);
    EXPECT_EQ(h.thumb, c.thumb) << c.head;
    EXPECT_EQ(h.width, c.width) << c.head;
    EXPECT_EQ(h.height, c.height) << c.head;
  }
}

// The gallery reads a head's first bytes and the rest only when they do not
// decide it: a start called decided must give what every longer head gives.
TEST(ScanHead, AStartIsDecidedOnlyWhenMoreBytesCannotChangeIt) {
  const std::vector<std::string> heads = {
      R"({"thumb":"data:image/jpeg;base64,AAA","width":640,"height":480,"layers":[]})",
      R"({"width":64,"height":32,"thumb":"data:image/png;base64,AB","layers":[]})",
      R"({"thumb":"data:image/jpeg;base64,AAA","width":640,"layers":[]})",  // no height
      R"({"thumb":null,"width":640,"height":480,"thumb":"data:image/jpeg;base64,B"})",
      R"({"width":12,"width":34,"height":5,"thumb":"data:image/x,"})",
  };
  for (const auto& head : heads) {
    const ProjectHead whole = scan_head(head);
    bool ever = false;
    for (std::size_t n = 0; n <= head.size(); ++n) {
      const std::string_view start(head.data(), n);
      if (!head_decided(start)) continue;
      ever = true;
      const ProjectHead part = scan_head(start);
      EXPECT_EQ(part.thumb, whole.thumb) << start;
      EXPECT_EQ(part.width, whole.width) << start;
      EXPECT_EQ(part.height, whole.height) << start;
    }
    // Only a head that lacks something needs all of its bytes.
    EXPECT_EQ(ever, whole.thumb && whole.width && whole.height) << head;
  }
}

// Heads whose thumbnail, width or height lie past the first bytes read give
// the same entries as a scan of the whole head.
TEST(ScanHead, TheListReadsOnWhereTheStartDoesNotDecide) {
  ombrel::testing::TempFolder t;
  const std::string filler(kHeadFirstLook, 'A');
  const std::string layers = R"(,"layers":[{"data":")" + std::string(kHeadBytes, 'B') + R"("}]})";
  struct Case {
    std::string name, text;
  };
  const std::vector<Case> cases = {
      {"small", R"({"thumb":"data:image/jpeg;base64,AAA","width":640,"height":480)" + layers},
      {"long thumb", R"({"thumb":"data:image/jpeg;base64,)" + filler + R"(","width":640,"height":480)" + layers},
      // The key of the width, then its digits, cut by the end of the first look.
      {"key cut", R"({"thumb":"data:image/jpeg;base64,)" + filler.substr(38) + R"(","width":640,"height":480)" + layers},
      {"digits cut", R"({"thumb":"data:image/jpeg;base64,)" + filler.substr(45) + R"(","width":640,"height":480)" + layers},
      {"thumb past the head", R"({"width":640,"height":480,"thumb":"data:image/jpeg;base64,)" + std::string(kHeadBytes, 'C') + R"("}})"},
      {"no size", R"({"thumb":"data:image/jpeg;base64,AAA")" + layers},
  };
  for (const auto& c : cases) ombrel::testing::write_file(t.path() / (c.name + ".brv"), c.text);
  std::error_code ec;
  const nlohmann::json list = list_projects(t.path(), ec);
  ASSERT_FALSE(ec);
  ASSERT_EQ(list.size(), cases.size());
  for (const auto& entry : list) {
    const auto it = std::find_if(cases.begin(), cases.end(), [&](const Case& c) { return c.name == entry["name"]; });
    ASSERT_NE(it, cases.end());
    const ProjectHead want = scan_head(std::string_view(it->text).substr(0, kHeadBytes));
    EXPECT_EQ(entry["thumb"], want.thumb ? nlohmann::json(*want.thumb) : nlohmann::json(nullptr)) << it->name;
    EXPECT_EQ(entry["width"], want.width) << it->name;
    EXPECT_EQ(entry["height"], want.height) << it->name;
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

TEST(TemporaryFiles, NamesAreRecognisedOnlyInTheirOwnForm) {
  const std::string random(kTemporaryRandomDigits, 'a');
  EXPECT_EQ(temporary_file_name("Cat.brv", "0123456789abcdef"), "Cat.brv.0123456789abcdef.tmp");
  struct Case {
    std::string name;
    bool ours;
  };
  const Case cases[] = {
      {temporary_file_name("Cat.brv", "0123456789abcdef"), true},
      {temporary_file_name("settings.json", random), true},
      {"Cat.brv.tmp", false},
      {"Cat.brv.0123456789ABCDEF.tmp", false},
      {"Cat.brv.0123456789abcde.tmp", false},
      {"Cat.brv-0123456789abcdef.tmp", false},
      {".0123456789abcdef.tmp", false},
      {"notes.tmp", false},
      {"Cat.brv", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_temporary_file_name(c.name), c.ours) << c.name;
}

// The longest clean names, in every script, still give names the file system
// takes: the project, its backup, their temporary files, the trash name and
// an export.
TEST(TemporaryFiles, EveryNameMadeFromTheLongestCleanNameFits) {
  const std::string random(kTemporaryRandomDigits, 'f');
  for (const char* piece : {"x", "\xc3\xa9", "\xe4\xb8\xad", "\xf0\x9f\x8e\xa8"}) {
    std::string typed;
    for (int i = 0; i < 100; ++i) typed += piece;
    const std::string clean = ombrel::util::clean_name(typed);
    const std::string backup = backup_file_name(clean, "202612312359");
    for (const std::string& name :
         {clean + ".brv", temporary_file_name(clean + ".brv", random), backup, temporary_file_name(backup, random),
          trash_file_name(clean, INT64_MAX), temporary_file_name(clean + ".webp", random)}) {
      EXPECT_LE(name.size(), 255u) << name;
    }
  }
}

TEST(TemporaryFiles, StaleOnesOfThisProgramGoAtStart) {
  ombrel::testing::TempFolder t;
  const auto now = std::filesystem::file_time_type::clock::now();
  const auto make = [&](const std::string& name, std::chrono::minutes age) {
    ombrel::testing::write_file(t.path() / name, "{}");
    std::filesystem::last_write_time(t.path() / name, now - age);
  };
  make(temporary_file_name("Old.brv", "0123456789abcdef"), std::chrono::minutes(61));
  make(temporary_file_name("Fresh.brv", "0123456789abcdef"), std::chrono::minutes(5));
  make("Mine.tmp", std::chrono::minutes(600));
  make("Old.brv", std::chrono::minutes(600));
  remove_stale_temporaries(t.path(), now - std::chrono::hours(1));
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(t.path())) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"Fresh.brv.0123456789abcdef.tmp", "Mine.tmp", "Old.brv"}));
}

TEST(Files, NewFilesNeverFollowOrReplace) {
  ombrel::testing::TempFolder t;
  const auto victim = t.path() / "victim.txt";
  ombrel::testing::write_file(victim, "keep");
  std::filesystem::create_symlink(victim, t.path() / "link");
  EXPECT_TRUE(ombrel::platform::write_new_file_synced(t.path() / "link", "planted"));
  EXPECT_TRUE(ombrel::platform::write_new_file_synced(victim, "planted"));
  EXPECT_EQ(ombrel::testing::read_file(victim), "keep");
  EXPECT_FALSE(ombrel::platform::write_new_file_synced(t.path() / "new.txt", "fresh", 0600));
  EXPECT_EQ(ombrel::testing::read_file(t.path() / "new.txt"), "fresh");
  EXPECT_EQ(std::filesystem::status(t.path() / "new.txt").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(Files, ReadFileReportsTheSystemsError) {
  ombrel::testing::TempFolder t;
  std::string out = "stale";
  EXPECT_EQ(ombrel::platform::read_file(t.path(), out), std::errc::is_a_directory);
  EXPECT_EQ(out, "");
  EXPECT_EQ(ombrel::platform::read_file(t.path() / "none", out), std::errc::no_such_file_or_directory);
  ombrel::testing::write_file(t.path() / "f", "0123456789");
  EXPECT_FALSE(ombrel::platform::read_file(t.path() / "f", out));
  EXPECT_EQ(out, "0123456789");
  EXPECT_FALSE(ombrel::platform::read_file(t.path() / "f", out, 4));
  EXPECT_EQ(out, "0123");
}

// Large files are read straight into the result; a file whose size the
// system does not know (as under Linux's /proc) is still read to its end.
TEST(Files, ReadFileReadsLargeAndUnsizedFiles) {
  ombrel::testing::TempFolder t;
  std::string big(300000, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
  ombrel::testing::write_file(t.path() / "big", big);
  std::string out;
  EXPECT_FALSE(ombrel::platform::read_file(t.path() / "big", out));
  EXPECT_EQ(out, big);
  EXPECT_FALSE(ombrel::platform::read_file(t.path() / "big", out, 100001));
  EXPECT_EQ(out, big.substr(0, 100001));
  ombrel::testing::write_file(t.path() / "empty", "");
  EXPECT_FALSE(ombrel::platform::read_file(t.path() / "empty", out));
  EXPECT_EQ(out, "");
#ifdef __linux__
  EXPECT_FALSE(ombrel::platform::read_file("/proc/self/status", out));
  EXPECT_NE(out.find("Name:"), std::string::npos);
#endif
}

// Writes around the cache take whole blocks; any other write, and every one
// after it, goes through the cache: either way the file holds every byte in
// order.
TEST(Files, WritesAroundTheCacheKeepEveryByteInOrder) {
  using ombrel::platform::NewFile;
  ombrel::testing::TempFolder t;
  const std::size_t block = NewFile::kDirectBlock;
  std::string data((9 << 20) + 3 * block + 5, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('a' + (i * 7) % 26);
  const std::vector<std::vector<std::size_t>> pieces = {
      {data.size()},                                   // not whole blocks
      {9 << 20, 3 * block, 5},                         // whole blocks, more than one copy's worth, then the rest
      {block, 7, block, data.size() - 2 * block - 7},  // an odd piece, then blocks through the cache
  };
  // The same bytes in memory aligned for direct writes, which goes to the
  // disk from where it is, and in memory that is not, which is copied first.
  ombrel::platform::LargeBlock block_memory(data.size() + 1);
  ASSERT_NE(block_memory.data(), nullptr);
  ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block_memory.data()) % block, 0u);
  std::copy(data.begin(), data.end(), block_memory.data());
  for (const bool aligned : {false, true}) {
    const std::string_view source = aligned ? std::string_view(block_memory.data(), data.size()) : std::string_view(data);
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      const auto path = t.path() / ("f" + std::to_string(k) + (aligned ? "a" : ""));
      NewFile file;
      ASSERT_FALSE(file.create(path, 0644, true));
      std::size_t at = 0;
      for (const std::size_t n : pieces[k]) {
        ASSERT_FALSE(file.write(source.substr(at, n)));
        at += n;
      }
      ASSERT_EQ(at, data.size());
      ASSERT_FALSE(file.sync());
      ASSERT_FALSE(file.close());
      EXPECT_TRUE(ombrel::testing::read_file(path) == data) << k << " aligned " << aligned;
    }
  }
}

// A replacement written in pieces leaves the target as it was until it is
// committed, and one dropped uncommitted takes its temporary file with it.
TEST(Files, AReplacementShowsOnlyOnceCommitted) {
  ombrel::testing::TempFolder t;
  const auto target = t.path() / "Cat.brv";
  const auto names = [&] {
    std::vector<std::string> all;
    for (const auto& e : std::filesystem::directory_iterator(t.path())) all.push_back(e.path().filename().string());
    return all;
  };
  ombrel::testing::write_file(target, "old");
  for (const bool commit : {false, true}) {
    FileReplacement replacement(target);
    ASSERT_FALSE(replacement.open());
    for (const char* piece : {"n", "ew", " one"}) ASSERT_FALSE(replacement.write(piece));
    ASSERT_FALSE(replacement.sync());
    EXPECT_EQ(ombrel::testing::read_file(target), "old");
    EXPECT_EQ(names().size(), 2u);
    if (commit) {
      ASSERT_FALSE(replacement.commit());
    }
  }
  EXPECT_EQ(ombrel::testing::read_file(target), "new one");
  EXPECT_EQ(names(), std::vector<std::string>{"Cat.brv"});
}

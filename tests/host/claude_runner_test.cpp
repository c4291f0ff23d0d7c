// The assistant runner's pure steps: instructions, chat key, model filter,
// arguments, environment, message, result handling and the locator.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "server/claude_locator.h"
#include "server/claude_runner.h"
#include "test_server.h"

using namespace ombrel;
using namespace ombrel::server;
using namespace ombrel::testing;
using nlohmann::json;

namespace {

// Splits with getline, so a last line with no newline is still kept and a trailing newline adds no
// empty line; the prompt test relies on this to count 22 lines in a prompt that does not end in
// '\n'.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Writes a shell script header and gives the owner read, write and execute, so the file counts as
// a runnable program; SearchOrder sets a read-only file beside it to show the difference.
void make_program(const fs::path& p) {
  write_file(p, "#!/bin/sh\n");
  fs::permissions(p, fs::perms::owner_all);
}

}  // namespace

// Pins the instruction text exactly: its total length, no trailing newline, its line count, and
// sample lines from the first to the last. Any edit to the prompt must update this test.
TEST(ClaudePrompt, HasItsExactShape) {
  const std::string& prompt = system_prompt();
  EXPECT_EQ(prompt.size(), 2094u);
  EXPECT_NE(prompt.back(), '\n');
  const auto lines = lines_of(prompt);
  ASSERT_EQ(lines.size(), 22u);
  EXPECT_EQ(lines[0], "You are the AI assistant inside Ombrel, a digital painting app. The user is an artist.");
  EXPECT_EQ(lines[4], R"( "ops": [ ...edits, applied in order... ]})");
  EXPECT_EQ(lines[7], R"(- {"op":"new_layer","name":"Sky","below":"Layer 1"}   (below/above optional; else goes on top))");
  EXPECT_EQ(lines[8],
            R"(- {"op":"draw_svg","layer":"Sky","svg":"<svg xmlns='http://www.w3.org/2000/svg' width='W' )"
            R"(height='H' viewBox='0 0 W H'>...</svg>","mode":"normal"})");
  EXPECT_EQ(lines[11], "          | multiply | screen | overlay | soft-light | color | hue | luminosity");
  EXPECT_EQ(lines[13], R"(- {"op":"fill","layer":"Paper","color":"#fdf6e3"}          (fill the whole layer))");
  EXPECT_EQ(lines[18], R"(- {"op":"set_color","color":"#ff8800"}   (sets the artist's brush colour))");
  EXPECT_EQ(lines[21], "Never use <image>, <foreignObject>, <script>, or external links in SVG. Keep each SVG under 60 KB.");
}

// Only ASCII letters and digits survive, in order. An id with none left becomes "x". The result is
// cut to 40 characters, so 50 'a' plus 'b' keeps the first 40 'a'. Path pieces such as "../../"
// vanish with the punctuation and leave "etc". Multi-byte characters and spaces are dropped.
TEST(ClaudeRunner, ChatKeyKeepsAsciiLettersAndDigits) {
  const std::pair<std::string, std::string> cases[] = {
      {"3f2a9c1e-7b4d-4e8a-9f00-12ab34cd56ef", "3f2a9c1e7b4d4e8a9f0012ab34cd56ef"},
      {"!!--..", "x"},
      {"", "x"},
      {"../../etc", "etc"},
      {"Überchat 1", "berchat1"},
      {std::string(50, 'a') + "b", std::string(40, 'a')},
  };
  for (const auto& [id, key] : cases) EXPECT_EQ(chat_key(id), key) << id;
}

TEST(ClaudeRunner, ArgumentsInOrderWithFilteredModelAndResume) {
  // The fixed prefix always comes first and in this order, with the system prompt as the value of
  // the append flag. A model pair and a resume pair are only ever appended after it.
  const std::vector<std::string> fixed{"-p",    "--output-format", "json", "--allowedTools",      "Read",
                                       "--max-turns", "6", "--append-system-prompt", system_prompt()};
  auto with = [&](std::vector<std::string> extra) {
    auto all = fixed;
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
  };
  // An empty model and no session give exactly the fixed list.
  EXPECT_EQ(claude_arguments("", std::nullopt), fixed);
  EXPECT_EQ(claude_arguments("claude-sonnet-4.5", std::nullopt), with({"--model", "claude-sonnet-4.5"}));
  // When both are present, the model pair comes before the resume pair.
  EXPECT_EQ(claude_arguments("opus", "abc-123"), with({"--model", "opus", "--resume", "abc-123"}));
  // A model name with an underscore, a space, a semicolon, non-ASCII bytes, or nothing at all is
  // left out entirely, while the resume pair is still added. The accepted names here use only
  // letters, digits, hyphens and dots.
  for (const char* refused : {"my_model", "a b", "opus;rm", "\xC3\xBC", ""}) {
    EXPECT_EQ(claude_arguments(refused, "s"), with({"--resume", "s"})) << refused;
  }
}

TEST(ClaudeRunner, EnvironmentLosesOnlyTheNamedVariables) {
  // Four of these names are expected to go and four to stay. The kept ones share prefixes with
  // removed ones, which shows the filter drops specific names rather than every variable with a
  // given prefix.
  const std::map<std::string, std::string> env{{"CLAUDE_CODE_ENTRYPOINT", "cli"}, {"CLAUDE_CODE_SSE_PORT", "1"},
                                               {"CLAUDECODE", "1"},           {"ANTHROPIC_API_KEY", "sk"},
                                               {"CLAUDE_CONFIG_DIR", "/c"},    {"ANTHROPIC_MODEL", "m"},
                                               {"PATH", "/usr/bin"},           {"HOME", "/home/a"}};
  const std::map<std::string, std::string> expected{
      {"CLAUDE_CONFIG_DIR", "/c"}, {"ANTHROPIC_MODEL", "m"}, {"PATH", "/usr/bin"}, {"HOME", "/home/a"}};
  EXPECT_EQ(claude_environment(env), expected);
}

TEST(ClaudeRunner, MessageNamesThePictureFile) {
  // The request comes first, then a blank line, then the image given as a relative "./" path,
  // which resolves against the child's working folder.
  EXPECT_EQ(claude_message("Add a moon", "canvas-17.png"),
            "Add a moon\n\nThe current artwork is in the file ./canvas-17.png (read it with the Read tool).");
}

TEST(ClaudeRunner, ResultsBecomeReplies) {
  // Every result that looks like a login problem maps to this one reply: not ok, needsLogin set,
  // and the fixed kLoginReply text.
  const json login = {{"ok", false}, {"needsLogin", true}, {"error", kLoginReply}};
  // The prefix, 1300 'e' and the suffix make a text longer than the 1200-character tail that the
  // reply keeps.
  const std::string long_err = "start " + std::string(1300, 'e') + " the end";
  // The cases show the rules. Login text is matched without regard to case, even when is_error is
  // false, and its session id is still taken. is_error counts only as a JSON boolean. A non-string
  // session_id gives no session. Without usable JSON, the error is the trimmed stderr tail, else
  // the trimmed stdout, else the exit code, shown as "?" for -1. A JSON value that is not an
  // object is reported as raw text.
  const struct {
    std::string out, err;
    int code;
    json reply;
    std::optional<std::string> session;
  } cases[] = {
      {R"({"result":"Done","session_id":"s1","is_error":false})", "", 0, {{"ok", true}, {"text", "Done"}}, "s1"},
      {R"({"result":"Not logged in · Please run /login","is_error":true})", "", 1, login, std::nullopt},
      {R"({"result":"Invalid API KEY · Fix external API key","is_error":false,"session_id":"s2"})", "", 0, login,
       "s2"},
      {R"({"result":"please RUN /login"})", "", 0, login, std::nullopt},
      {R"({"result":"Rate limited","is_error":true})", "", 1, {{"ok", false}, {"error", "Rate limited"}}, {}},
      {R"({"is_error":true})", "", 1, {{"ok", false}, {"error", "Claude ran into a problem."}}, {}},
      {R"({"is_error":"true","result":"Odd"})", "", 0, {{"ok", true}, {"text", "Odd"}}, {}},
      {R"({"session_id":5})", "", 0, {{"ok", true}, {"text", ""}}, {}},
      {"", "  \n" + long_err + "\n", 1, {{"ok", false}, {"error", long_err.substr(long_err.size() - 1200)}}, {}},
      {"not json at all\n", "", 2, {{"ok", false}, {"error", "not json at all"}}, {}},
      {"oops", "real reason", 2, {{"ok", false}, {"error", "real reason"}}, {}},
      {"", " \n", 3, {{"ok", false}, {"error", "Claude Code stopped (code 3)."}}, {}},
      {"", "", -1, {{"ok", false}, {"error", "Claude Code stopped (code ?)."}}, {}},
      {"[1,2]", "", 0, {{"ok", false}, {"error", "[1,2]"}}, {}},
  };
  for (const auto& c : cases) {
    platform::ChildResult run;
    run.out = c.out;
    run.err = c.err;
    run.exit_code = c.code;
    // Starting from a stale value proves that reply_from_run replaces the session on every run. It
    // clears the session whenever the output holds no string session_id.
    std::optional<std::string> session = "stale";
    EXPECT_EQ(reply_from_run(run, session), c.reply) << c.out << " | " << c.err.substr(0, 40);
    EXPECT_EQ(session, c.session) << c.out;
  }
}

// An output that was cut at the limit is never read as a result, even when
// the part kept happens to be a whole JSON object.
TEST(ClaudeRunner, ACutOutputIsAFailure) {
  platform::ChildResult run;
  run.out = R"({"result":"partial","session_id":"s"})";
  run.output_cut = true;
  run.exit_code = 0;
  std::optional<std::string> session;
  // With output_cut set and stderr empty, the reply is the fixed too-long error. The session id in
  // the kept part is not taken.
  EXPECT_EQ(reply_from_run(run, session), json({{"ok", false}, {"error", kTooLongReply}}));
  EXPECT_EQ(session, std::nullopt);
  // Once stderr has text, that text wins over the too-long message.
  run.err = "disk full";
  EXPECT_EQ(reply_from_run(run, session), json({{"ok", false}, {"error", "disk full"}}));
}

TEST(ClaudeRunner, DetailTailCountsCharactersNotBytes) {
  platform::ChildResult run;
  run.err = std::string(10, 'a') + [] {
    std::string s;
    for (int i = 0; i < 1200; ++i) s += "\xC3\xA9";  // é
    return s;
  }();
  std::optional<std::string> session;
  // The input is 10 ASCII 'a' followed by 1200 two-byte characters, 1210 characters in all.
  // Keeping the last 1200 characters drops the ten 'a' and leaves 2400 bytes that start on a whole
  // character, not half of one.
  const json reply = reply_from_run(run, session);
  const std::string error = reply["error"];
  EXPECT_EQ(error.size(), 2400u);
  EXPECT_EQ(error.substr(0, 2), "\xC3\xA9");
}

TEST(ClaudeLocator, VersionsCompareNumberByNumber) {
  // Parts that are not numbers read as 0, as "x" and "latest" show.
  EXPECT_EQ(parse_version("1.0.10"), (std::vector<unsigned long long>{1, 0, 10}));
  EXPECT_EQ(parse_version("2.x.3"), (std::vector<unsigned long long>{2, 0, 3}));
  EXPECT_EQ(parse_version("latest"), (std::vector<unsigned long long>{0}));
  // Parts compare as numbers, so 9 < 10. A list that is a prefix of a longer one is less, so 1.2 <
  // 1.2.0. Equal lists are not less.
  EXPECT_TRUE(version_less(parse_version("1.0.9"), parse_version("1.0.10")));
  EXPECT_TRUE(version_less(parse_version("1.2"), parse_version("1.2.0")));
  EXPECT_FALSE(version_less(parse_version("2.0"), parse_version("1.99.99")));
  EXPECT_FALSE(version_less(parse_version("1.0"), parse_version("1.0")));
}

TEST(ClaudeLocator, NewestVersionedCopyWins) {
  TempFolder root;
  auto copy = [&](const std::string& bundle, const std::string& version) {
    const fs::path exe = root.path() / bundle / "claude-code" / version / "claude.exe";
    write_file(exe, "x");
    return exe;
  };
  // An empty root gives an empty path, not an error.
  EXPECT_EQ(newest_versioned_copy(root.path(), "claude.exe"), fs::path());
  copy("a", "1.0.9");
  const fs::path ten = copy("b", "1.0.10");
  // 9.9.9 is the highest version, but its folder has no executable, so it is skipped.
  fs::create_directories(root.path() / "a" / "claude-code" / "9.9.9");  // no executable in it
  write_file(root.path() / "c" / "not-a-folder", "x");
  EXPECT_EQ(newest_versioned_copy(root.path(), "claude.exe"), ten);

  // Equal versions: the most recently modified executable.
  const fs::path older = copy("c", "2.0.0");
  const fs::path newer = copy("d", "2.0.0");
  // The times are set explicitly rather than relying on write order, because two quick writes can
  // share a timestamp: older is two hours back, newer one hour back.
  fs::last_write_time(older, fs::file_time_type::clock::now() - std::chrono::hours(2));
  fs::last_write_time(newer, fs::file_time_type::clock::now() - std::chrono::hours(1));
  EXPECT_EQ(newest_versioned_copy(root.path(), "claude.exe"), newer);
  EXPECT_EQ(newest_versioned_copy(root.path() / "missing", "claude.exe"), fs::path());
}

TEST(ClaudeLocator, SearchOrder) {
  TempFolder dir;
  const fs::path override_exe = dir.path() / "override" / "claude";
  const fs::path installed = dir.path() / "home" / ".local" / "bin" / "claude";
  const fs::path on_path = dir.path() / "bin2" / "claude";
  const fs::path versioned = dir.path() / "data" / "x" / "claude-code" / "1.0.0" / "claude";
  for (const auto& p : {override_exe, installed, on_path, versioned}) make_program(p);
  // The file in bin1 is readable but not executable, so the search path lookup passes over it to
  // bin2.
  write_file(dir.path() / "bin1" / "claude", "not executable");
  fs::permissions(dir.path() / "bin1" / "claude", fs::perms::owner_read);

  platform::ClaudePlaces places;
  places.override_path = override_exe.string();
  // The first installed place is never created, so the locator must skip it to reach the second.
  places.installed = {dir.path() / "home" / ".claude" / "local" / "claude", installed};
  places.versioned_roots = {dir.path() / "data"};
  places.versioned_exe = "claude";
  places.search_path = {dir.path() / "bin1", dir.path() / "bin2"};
  places.search_names = {"claude"};
  // The order is: override first, then the installed places, then the versioned roots, then the
  // search path.
  EXPECT_EQ(locate_claude(places), override_exe);
  // An override that points at a missing file falls through to the next place instead of being
  // returned.
  places.override_path = (dir.path() / "missing").string();
  EXPECT_EQ(locate_claude(places), installed);
  places.installed.pop_back();
  // With no installed copy left, a versioned copy is preferred over the one on the search path.
  EXPECT_EQ(locate_claude(places), versioned);
  places.versioned_roots.clear();
  EXPECT_EQ(locate_claude(places), on_path);
  places.search_path.pop_back();
  // Only the non-executable bin1 file remains, so nothing is found.
  EXPECT_EQ(locate_claude(places), fs::path());
}

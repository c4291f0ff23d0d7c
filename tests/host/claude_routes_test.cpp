// The assistant routes over real HTTP against a fake Claude Code: a small
// script that records its arguments, folder, environment and input and
// prints the answer the test chose.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <regex>
#include <thread>

#include "server/claude_runner.h"
#include "test_server.h"

using namespace ombrel;
using namespace ombrel::testing;
using nlohmann::json;
using namespace std::chrono_literals;

namespace {

// Sets environment variables for one test and puts the old values back.
class ScopedEnv {
 public:
  ScopedEnv() = default;
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  // Restores newest first: after set("A","1") and then set("A","2"), the saved list holds A's old
  // value and then "1", so A ends with its old value.
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        ::unsetenv(it->first.c_str());
      }
    }
  }
  // Remembers the current value before overwriting it, so every set can be undone.
  void set(const std::string& name, const std::string& value) {
    remember(name);
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  void unset(const std::string& name) {
    remember(name);
    ::unsetenv(name.c_str());
  }

 private:
  // A missing variable is saved as nullopt, so the destructor unsets it instead of setting it
  // empty.
  void remember(const std::string& name) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Splits on NUL bytes. A trailing NUL adds no empty part, an inner empty field does, and empty
// text gives no parts.
std::vector<std::string> split_nul(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\0', start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

void write_program(const fs::path& p, const std::string& script) {
  write_file(p, script);
  // owner_all makes the script executable for the owner and closed to everyone else.
  fs::permissions(p, fs::perms::owner_all);
}

// The nine arguments every run begins with. The last holds the system prompt, so tests compare it
// on its own and clear that slot.
const std::vector<std::string> kFixedArgs{"-p",          "--output-format", "json", "--allowedTools",
                                          "Read",        "--max-turns",     "6",    "--append-system-prompt",
                                          ""};  // the system prompt, checked on its own

class ClaudeRoutes : public ::testing::Test {
 protected:
  void SetUp() override {
    fake = rec.path() / "bin" / "claude";
    const std::string r = rec.path().string();
    // The script saves the NUL-separated arguments, the physical working folder, the environment
    // and standard input. It then optionally sleeps, prints err and out, and exits with the code
    // file's number or 0. It names its tools by absolute path because some tests replace PATH.
    write_program(fake, "#!/bin/sh\n"
                        "rec='" + r + "'\n"
                        "printf '%s\\0' \"$@\" > \"$rec/argv\"\n"
                        "pwd -P > \"$rec/cwd\"\n"
                        "/usr/bin/env -0 > \"$rec/env\"\n"
                        "/bin/cat > \"$rec/stdin\"\n"
                        "[ -f \"$rec/sleep\" ] && /bin/sleep 30\n"
                        "[ -f \"$rec/err\" ] && /bin/cat \"$rec/err\" >&2\n"
                        "[ -f \"$rec/out\" ] && /bin/cat \"$rec/out\"\n"
                        "exit $(/bin/cat \"$rec/code\" 2>/dev/null || echo 0)\n");
    // This is set after the server has started; the later tests that change these variables show
    // that the server looks the tool up on each request.
    env.set("OMBREL_CLAUDE_EXE", fake.string());
  }

  // Makes the fake answer with these outputs and exit code.
  void answer(const std::string& out, const std::string& err = "", int code = 0) {
    // All three files are rewritten each time, so an earlier case's stderr or exit code never
    // carries over.
    write_file(rec.path() / "out", out);
    write_file(rec.path() / "err", err);
    write_file(rec.path() / "code", std::to_string(code));
  }

  httplib::Result post(const std::string& path, const std::string& body) {
    return s.client().Post(path, body, "application/json");
  }

  // A missing answer becomes a JSON string that matches no expected reply, so the test fails
  // instead of crashing.
  json ask(const json& body) {
    auto r = post("/api/claude", body.dump());
    if (!r) return json("no answer");
    EXPECT_EQ(r->status, 200) << r->body;
    return json::parse(r->body);
  }

  std::vector<std::string> recorded_args() { return split_nul(read_file(rec.path() / "argv")); }

  std::map<std::string, std::string> recorded_env() {
    std::map<std::string, std::string> vars;
    for (const auto& entry : split_nul(read_file(rec.path() / "env"))) {
      const auto eq = entry.find('=');
      // Splits at the first '=', so values that contain '=' stay whole.
      if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    return vars;
  }

  // In this declaration order the server is destroyed first, then the recording folder, and the
  // environment is restored last.
  ScopedEnv env;
  TempFolder rec;
  fs::path fake;
  TestServer s;
};

// A data URL whose base64 part decodes to the eight bytes checked in the first test.
const json kPicture = "data:image/png;base64,iVBORw0KGgo=";

TEST_F(ClaudeRoutes, RunsTheToolWithItsArgumentsFolderPictureAndMessage) {
  answer(R"({"type":"result","result":"Here you go","session_id":"sess-1","is_error":false})");
  const std::string chat = "3f2a9c1e-7b4d-4e8a-9f00-12ab34cd56ef";
  EXPECT_EQ(ask({{"chatId", chat}, {"prompt", "Add a moon"}, {"image", kPicture}, {"model", "opus"}}),
            json({{"ok", true}, {"text", "Here you go"}}));

  // Eleven: the nine fixed arguments plus "--model" and "opus".
  auto args = recorded_args();
  ASSERT_EQ(args.size(), 11u);
  EXPECT_EQ(args[8], server::system_prompt());
  args[8].clear();
  std::vector<std::string> expected = kFixedArgs;
  expected.insert(expected.end(), {"--model", "opus"});
  EXPECT_EQ(args, expected);

  // The work folder is named after the chat id with its dashes removed.
  const fs::path work = s.folders.assistant_folder / "3f2a9c1e7b4d4e8a9f0012ab34cd56ef";
  // canonical matches pwd -P, which prints the folder with links resolved.
  EXPECT_EQ(read_file(rec.path() / "cwd"), fs::canonical(work).string() + "\n");
  const std::string input = read_file(rec.path() / "stdin");
  std::smatch m;
  // The message is followed by a pointer to the picture file, named canvas- plus thirteen digits.
  ASSERT_TRUE(std::regex_match(input, m,
                               std::regex("Add a moon\n\nThe current artwork is in the file \\./(canvas-[0-9]{13}\\.png) "
                                          "\\(read it with the Read tool\\)\\.")))
      << input;
  EXPECT_EQ(read_file(work / m[1].str()), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST_F(ClaudeRoutes, SecondRequestOfAChatResumesItsConversation) {
  answer(R"({"result":"one","session_id":"first-session"})");
  ask({{"chatId", "c1"}, {"prompt", "a"}, {"image", kPicture}, {"model", ""}});
  // An empty model string adds no model pair.
  EXPECT_EQ(recorded_args().size(), 9u);  // no model, no resume

  answer(R"({"result":"two","session_id":"second-session"})");
  ask({{"chatId", "c1"}, {"prompt", "b"}, {"image", kPicture}, {"model", "my_model"}});
  auto args = recorded_args();
  // Eleven arguments, with the resume pair at 9 and 10, leave no room for a model pair, so
  // "my_model" is not passed on.
  ASSERT_EQ(args.size(), 11u);
  EXPECT_EQ(args[9], "--resume");
  EXPECT_EQ(args[10], "first-session");

  // Another chat has no conversation yet; the first chat's latest id is kept.
  ask({{"chatId", "c2"}, {"prompt", "c"}, {"image", kPicture}});
  EXPECT_EQ(recorded_args().size(), 9u);
  // c1 resumes the id from its own latest answer, not the first one.
  ask({{"chatId", "c1"}, {"prompt", "d"}, {"image", kPicture}});
  EXPECT_EQ(recorded_args().back(), "second-session");

  // Reset forgets it.
  ask({{"chatId", "c1"}, {"prompt", "e"}, {"image", kPicture}, {"reset", true}});
  EXPECT_EQ(recorded_args().size(), 9u);
}

TEST_F(ClaudeRoutes, ToolGetsACleanedEnvironment) {
  // These three are set so that their absence from the recorded environment shows the server
  // removed them; an unrelated variable must pass through.
  for (const char* name : {"CLAUDE_CODE_ENTRYPOINT", "CLAUDECODE", "ANTHROPIC_API_KEY"}) env.set(name, "x");
  env.set("OMBREL_TEST_KEPT", "yes");
  answer(R"({"result":"ok"})");
  ask({{"chatId", "env"}, {"prompt", "p"}, {"image", kPicture}});
  const auto vars = recorded_env();
  EXPECT_EQ(vars.count("CLAUDE_CODE_ENTRYPOINT"), 0u);
  EXPECT_EQ(vars.count("CLAUDECODE"), 0u);
  EXPECT_EQ(vars.count("ANTHROPIC_API_KEY"), 0u);
  EXPECT_EQ(vars.count("OMBREL_TEST_KEPT"), 1u);
  EXPECT_EQ(vars.at("OMBREL_CLAUDE_EXE"), fake.string());
}

TEST_F(ClaudeRoutes, RepliesForEachKindOfOutcome) {
  // This text is 1504 characters; the reply keeps only the last 1200, dropping the first 304.
  const std::string long_err = std::string(1500, 'z') + "tail";
  const struct {
    std::string out, err;
    int code;
    json reply;
  } cases[] = {
      {R"({"result":"Not logged in · Please run /login","is_error":true})", "", 1,
       {{"ok", false},
        {"needsLogin", true},
        {"error", "Claude Code isn't logged in to your Claude plan yet. Click \u201c"
                  "Connect my Claude plan\u201d to log in once."}}},
      {R"({"result":"Overloaded","is_error":true})", "", 1, {{"ok", false}, {"error", "Overloaded"}}},
      {R"({"result":"","is_error":true})", "", 1, {{"ok", false}, {"error", "Claude ran into a problem."}}},
      {"", long_err, 1, {{"ok", false}, {"error", long_err.substr(long_err.size() - 1200)}}},
      {"", "", 4, {{"ok", false}, {"error", "Claude Code stopped (code 4)."}}},
  };
  // Each case rewrites out, err and code, then expects the exact reply. The replies are a login
  // hint, the tool's own error text, a generic message when that text is empty, the tail of
  // stderr, or the exit code.
  for (const auto& c : cases) {
    answer(c.out, c.err, c.code);
    EXPECT_EQ(ask({{"chatId", "r"}, {"prompt", "p"}, {"image", kPicture}}), c.reply) << c.out << c.err.size();
  }
}

TEST_F(ClaudeRoutes, ToolThatRunsTooLongIsKilled) {
  // A 400 ms limit against the fake's 30 s sleep forces the kill.
  s.shared->timings.claude_limit = 400ms;
  write_file(rec.path() / "sleep", "");
  answer("never printed");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ask({{"chatId", "slow"}, {"prompt", "p"}, {"image", kPicture}}),
            json({{"ok", false}, {"error", "Claude Code stopped (code ?)."}}));
  // This is well under the 30 s sleep, so the run was stopped rather than waited out; a killed run
  // reports its code as "?".
  EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
}

TEST_F(ClaudeRoutes, BadRequestsAndBadPictures) {
  // A body that isn't JSON is answered with 500 and the parser's message.
  auto r = post("/api/claude", "{not json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 500);
  EXPECT_NE(json::parse(r->body)["error"].get<std::string>().find("parse error"), std::string::npos);

  // Three pictures the server cannot use, one of them a JPEG data URL, all get the same reply.
  for (const char* image : {"data:image/png;base64,%%%", "abc", "data:image/jpeg;base64,/9j/"}) {
    EXPECT_EQ(ask({{"chatId", "b"}, {"prompt", "p"}, {"image", image}}),
              json({{"ok", false}, {"error", "The picture of the canvas didn't come through."}}))
        << image;
  }
  // White space around the picture text is trimmed; an empty chat id gets one.
  answer(R"({"result":"fine"})");
  EXPECT_EQ(ask({{"prompt", "p"}, {"image", " \n iVBORw0KGgo= \n"}}), json({{"ok", true}, {"text", "fine"}}));
  const std::string cwd = read_file(rec.path() / "cwd");
  // With no chat id given, the work folder path contains /ombrel-ai/chat.
  EXPECT_NE(cwd.find("/ombrel-ai/chat"), std::string::npos) << cwd;
}

TEST_F(ClaudeRoutes, StatusAndLoginFollowTheLocator) {
  auto status = s.client().Get("/api/claude/status");
  ASSERT_TRUE(status);
  // The tool is found because OMBREL_CLAUDE_EXE points at the fake.
  EXPECT_EQ(json::parse(status->body), json({{"found", true}}));

  // A terminal emulator that records how it was asked to run Claude Code.
  const fs::path bin = rec.path() / "terminals";
  // The fake terminal writes to a .tmp file and renames it, so the polling below never reads a
  // half-written list.
  write_program(bin / "xterm", "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + (rec.path() / "terminal").string() +
                                   ".tmp' && /bin/mv '" + (rec.path() / "terminal").string() + ".tmp' '" +
                                   (rec.path() / "terminal").string() + "'\n");
  // With only this folder on PATH, this xterm is the terminal found, which is why the scripts use
  // absolute tool paths.
  env.set("PATH", bin.string());
  auto login = post("/api/claude/login", "ignored");
  ASSERT_TRUE(login);
  EXPECT_EQ(login->status, 200);
  EXPECT_EQ(json::parse(login->body), json({{"ok", true}}));
  // Login returns before the terminal has run, so this polls up to 100 times 50 ms, five seconds
  // in all.
  for (int i = 0; i < 100 && !fs::exists(rec.path() / "terminal"); ++i) std::this_thread::sleep_for(50ms);
  const auto args = split_nul(read_file(rec.path() / "terminal"));
  ASSERT_GE(args.size(), 6u);
  // The terminal gets a title, then -e and /bin/sh. The last argument is the tool's path, and the
  // recorded text includes the login instructions.
  EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + 4),
            (std::vector<std::string>{"-T", "Ombrel - connect Claude", "-e", "/bin/sh"}));
  EXPECT_EQ(args.back(), fake.string());
  const std::string all = read_file(rec.path() / "terminal");
  EXPECT_NE(all.find("  Type  /login  and press Enter, finish in your browser, then type  /exit"), std::string::npos);

  // No terminal emulator at all.
  fs::remove(bin / "xterm");
  // Without xterm on PATH, the login answers 500.
  auto none = post("/api/claude/login", "");
  ASSERT_TRUE(none);
  EXPECT_EQ(none->status, 500);
  EXPECT_NE(json::parse(none->body)["error"].get<std::string>().find("No terminal emulator"), std::string::npos);
}

TEST_F(ClaudeRoutes, MissingToolIsReportedEverywhere) {
  // The variable points at nothing, and empty HOME and PATH folders leave no other place to find
  // the tool.
  env.set("OMBREL_CLAUDE_EXE", (rec.path() / "no-such-claude").string());
  env.set("HOME", (rec.path() / "empty-home").string());
  env.set("PATH", (rec.path() / "empty-bin").string());
  // Status, ask and login each report the missing tool: found false, an install hint, and 404.
  auto status = s.client().Get("/api/claude/status");
  ASSERT_TRUE(status);
  EXPECT_EQ(json::parse(status->body), json({{"found", false}}));
  EXPECT_EQ(ask({{"chatId", "m"}, {"prompt", "p"}, {"image", kPicture}}),
            json({{"ok", false}, {"error", "Couldn't find Claude Code. Install the Claude desktop app, then try again."}}));
  auto login = post("/api/claude/login", "");
  ASSERT_TRUE(login);
  EXPECT_EQ(login->status, 404);
  EXPECT_EQ(json::parse(login->body), json({{"error", "Claude Code not found"}}));

  // Found again on the search path.
  const fs::path on_path = rec.path() / "path-bin" / "claude";
  // PATH alone is enough even while OMBREL_CLAUDE_EXE still names a missing file.
  write_program(on_path, "#!/bin/sh\necho '{\"result\":\"from path\"}'\n");
  env.set("PATH", on_path.parent_path().string());
  EXPECT_EQ(ask({{"chatId", "m"}, {"prompt", "p"}, {"image", kPicture}}), json({{"ok", true}, {"text", "from path"}}));
}

// The work folders are private to this account and a folder planted in
// their place is refused; the picture is readable only by the owner.
TEST_F(ClaudeRoutes, WorkFoldersArePrivateAndPlantedOnesAreRefused) {
  answer(R"({"result":"ok"})");
  EXPECT_EQ(ask({{"chatId", "mine"}, {"prompt", "p"}, {"image", kPicture}}), json({{"ok", true}, {"text", "ok"}}));
  const fs::path base = s.folders.assistant_folder;
  // The base and chat folders must be 0700, and each file in the chat folder 0600.
  for (const fs::path& folder : {base, base / "mine"}) {
    EXPECT_EQ(fs::symlink_status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << folder;
  }
  for (const auto& e : fs::directory_iterator(base / "mine")) {
    EXPECT_EQ(e.status().permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  }

  // A chat folder replaced by a link to somewhere else is not used.
  const fs::path elsewhere = rec.path() / "elsewhere";
  fs::create_directories(elsewhere);
  // base/planted is a symbolic link to another folder; the request is refused and nothing is
  // written there.
  fs::create_symlink(elsewhere, base / "planted");
  const json refused = ask({{"chatId", "planted"}, {"prompt", "p"}, {"image", kPicture}});
  EXPECT_EQ(refused["ok"], false);
  EXPECT_EQ(refused["error"], "Not a private folder: it is a symbolic link or not a folder");
  EXPECT_TRUE(fs::is_empty(elsewhere));
  // An existing folder of this account that others could enter is narrowed.
  fs::permissions(base, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
  EXPECT_EQ(ask({{"chatId", "mine"}, {"prompt", "p"}, {"image", kPicture}})["ok"], true);
  EXPECT_EQ(fs::symlink_status(base).permissions() & fs::perms::all, fs::perms::owner_all);
}

// A relative path to Claude Code is made absolute before the run changes
// into the work folder.
TEST_F(ClaudeRoutes, ARelativeProgramPathStillRuns) {
  answer(R"({"result":"found"})");
  // This path is relative to the test's working folder, which differs from the chat's work folder
  // that the tool runs in.
  const fs::path relative = fs::relative(fake, fs::current_path());
  ASSERT_TRUE(relative.is_relative());
  env.set("OMBREL_CLAUDE_EXE", relative.string());
  EXPECT_EQ(ask({{"chatId", "rel"}, {"prompt", "p"}, {"image", kPicture}}), json({{"ok", true}, {"text", "found"}}));
}

}  // namespace

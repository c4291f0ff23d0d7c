// The Linux desktop services: single instance, download names, child
// processes and the terminal command for the assistant's login.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/linux/terminal.h"
#include "platform/platform.h"
#include "test_server.h"

using namespace ombrel;
using namespace ombrel::testing;
using namespace std::chrono_literals;
namespace platform = ombrel::platform;

namespace {

// Collects the launches a running copy receives.
struct Launches {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<platform::SecondLaunch> got;

  // The handler runs on the listener's thread; the mutex guards the list, and the notify wakes
  // wait_for.
  std::function<void(const platform::SecondLaunch&)> handler() {
    return [this](const platform::SecondLaunch& launch) {
      std::lock_guard lock(mutex);
      got.push_back(launch);
      changed.notify_all();
    };
  }
  bool wait_for(std::size_t count) {
    std::unique_lock lock(mutex);
    // Gives up after 5 s and returns false, so a lost handover fails the test instead of hanging
    // it.
    return changed.wait_for(lock, 5s, [&] { return got.size() >= count; });
  }
};

}  // namespace

TEST(SingleInstance, SecondLaunchHandsItsArgumentsToTheFirst) {
  TempFolder dir;
  // The first claim in a folder gets the guard and hands nothing over.
  auto first = platform::claim_single_instance(dir.path(), kAppId, {{"ombrel"}, "/"});
  ASSERT_TRUE(first.guard) << first.error.message();
  EXPECT_FALSE(first.handed_over);
  Launches launches;
  first.guard->listen(launches.handler());

  // The arguments include a space, an empty string, a non-ASCII letter and a newline, so the
  // handover must keep each argument whole and byte-exact, along with the working folder.
  const platform::SecondLaunch launch{{"/usr/bin/ombrel", "./cat dog.brv", "", "ü\nnext"}, "/home/artist/Pictures"};
  auto second = platform::claim_single_instance(dir.path(), kAppId, launch);
  EXPECT_TRUE(second.handed_over);
  EXPECT_FALSE(second.guard);
  ASSERT_TRUE(launches.wait_for(1));
  EXPECT_EQ(launches.got[0].args, launch.args);
  EXPECT_EQ(launches.got[0].cwd, launch.cwd);

  // Another application identifier is another instance.
  auto other = platform::claim_single_instance(dir.path(), "org.example.other", launch);
  EXPECT_TRUE(other.guard);
}

TEST(SingleInstance, StaleSocketOfAKilledRunDoesNotBlockTheNextStart) {
  TempFolder dir;
  // A socket file left behind by a run that died without cleaning up.
  {
    // Binds a Unix socket at the path the guard uses, then closes it without unlinking. This
    // leaves a socket file that nobody listens on.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = (dir.path() / (std::string(kAppId) + ".sock")).string();
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
  }
  auto first = platform::claim_single_instance(dir.path(), kAppId, {{"ombrel"}, "/"});
  ASSERT_TRUE(first.guard) << first.error.message();
  Launches launches;
  first.guard->listen(launches.handler());
  EXPECT_TRUE(platform::claim_single_instance(dir.path(), kAppId, {{"ombrel", "a.brv"}, "/"}).handed_over);
  ASSERT_TRUE(launches.wait_for(1));

  // When the running copy ends, the next launch becomes the first.
  first.guard.reset();
  auto next = platform::claim_single_instance(dir.path(), kAppId, {{"ombrel"}, "/"});
  EXPECT_TRUE(next.guard) << next.error.message();
}

TEST(Downloads, NeverOverwriteAnExistingFile) {
  TempFolder dir;
  write_file(dir.path() / "cat.brv", "old");
  const struct {
    std::string suggested;
    std::string expected;
  } cases[] = {
      {"cat.brv", "cat (1).brv"},
      {"cat.brv", "cat (2).brv"},
      {"palette.gpl", "palette.gpl"},
      {"../../escape.txt", "escape.txt"},
      {"", "download"},
      {"..", "download (1)"},
      {"README", "README"},
      {"README", "README (1)"},
  };
  // The cases run in order against one folder, and each reservation creates its file. So repeats
  // count up: "cat (1)", then "cat (2)". Directory parts are stripped. Empty and ".." fall back to
  // "download", then "download (1)". A name without an extension gets the number at its end.
  for (const auto& c : cases) {
    std::error_code ec;
    const auto file = platform::reserve_download_file(dir.path(), c.suggested, ec);
    ASSERT_TRUE(file) << c.suggested << ": " << ec.message();
    EXPECT_EQ(*file, dir.path() / c.expected) << c.suggested;
  }
  EXPECT_EQ(read_file(dir.path() / "cat.brv"), "old");
}

TEST(ChildProcess, FeedsInputAndReadsBothOutputs) {
  platform::ChildSpec child;
  child.program = "/bin/sh";
  // cat echoes all input to stdout. Stderr then shows that the given environment and working
  // folder "/" reached the child, and the exit code is passed through.
  child.args = {"-c", "cat; echo \"to err $VALUE\" >&2; pwd -P >&2; exit 7"};
  child.env = {{"VALUE", "kept"}, {"PATH", "/usr/bin:/bin"}};
  child.cwd = "/";
  // Larger than a pipe's buffer, so that input and output must flow together.
  child.input = std::string(300000, 'x') + "end";
  std::error_code ec;
  const auto r = platform::run_child(child, ec);
  ASSERT_FALSE(ec) << ec.message();
  EXPECT_EQ(r.exit_code, 7);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, child.input);
  EXPECT_EQ(r.err, "to err kept\n/\n");
}

// Output beyond the limit is read and dropped, so the child runs to its
// end without filling the memory.
TEST(ChildProcess, KeepsAtMostTheOutputLimit) {
  platform::ChildSpec child;
  child.program = "/bin/sh";
  child.args = {"-c", "head -c 1000000 /dev/zero; echo short >&2; exit 4"};
  child.env = {{"PATH", "/usr/bin:/bin"}};
  child.max_output = 1000;
  std::error_code ec;
  const auto r = platform::run_child(child, ec);
  ASSERT_FALSE(ec) << ec.message();
  EXPECT_EQ(r.exit_code, 4);
  // Only the first 1000 of the million zero bytes are kept. Stderr is still read in full, and the
  // real exit code arrives.
  EXPECT_EQ(r.out, std::string(1000, '\0'));
  EXPECT_EQ(r.err, "short\n");
  EXPECT_TRUE(r.output_cut);
  child.max_output = 1000000;
  // With the limit equal to the output size, nothing counts as cut.
  EXPECT_FALSE(platform::run_child(child, ec).output_cut);
}

TEST(ChildProcess, ChildThatIgnoresItsInputDoesNotHang) {
  platform::ChildSpec child;
  child.program = "/bin/sh";
  child.args = {"-c", "echo done"};
  // 2 << 20 is 2,097,152 bytes, which the shell never reads. The run must still finish with the
  // child's own result.
  child.input = std::string(2 << 20, 'x');
  std::error_code ec;
  const auto r = platform::run_child(child, ec);
  ASSERT_FALSE(ec);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "done\n");
}

TEST(ChildProcess, KillsTheChildAndWhatItStartedAtTheLimit) {
  platform::ChildSpec child;
  child.program = "/bin/sh";
  // The backgrounded sleep is a grandchild, so ending the run in seconds requires stopping it too,
  // not just the shell.
  child.args = {"-c", "echo started; sleep 30 & sleep 30"};
  child.env = {{"PATH", "/usr/bin:/bin"}};
  child.limit = 300ms;
  child.poll = 50ms;
  std::error_code ec;
  const auto start = std::chrono::steady_clock::now();
  const auto r = platform::run_child(child, ec);
  ASSERT_FALSE(ec);
  EXPECT_TRUE(r.timed_out);
  // A timed-out run reports exit code -1, and the output written before the kill is kept.
  EXPECT_EQ(r.exit_code, -1);
  EXPECT_EQ(r.out, "started\n");
  // Far less than the 30 seconds the child and its own child would take.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

TEST(ChildProcess, ReportsAProgramThatCannotStart) {
  platform::ChildSpec child;
  child.program = "/nonexistent/claude";
  std::error_code ec;
  // A start failure comes back through ec as no-such-file, not as an exit code.
  platform::run_child(child, ec);
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
}

TEST(Terminal, EachEmulatorGetsItsOwnWayOfRunningACommand) {
  const std::vector<std::string> cmd{"/opt/claude", "--flag"};
  const struct {
    std::string terminal;
    std::vector<std::string> expected;
  } cases[] = {
      {"x-terminal-emulator", {"-T", "T", "-e", "/opt/claude", "--flag"}},
      {"gnome-terminal", {"--title", "T", "--", "/opt/claude", "--flag"}},
      {"konsole", {"-p", "tabtitle=T", "-e", "/opt/claude", "--flag"}},
      {"xfce4-terminal", {"-T", "T", "-x", "/opt/claude", "--flag"}},
      {"xterm", {"-T", "T", "-e", "/opt/claude", "--flag"}},
  };
  // Each emulator has its own title flag and command separator. The command follows as separate
  // arguments and is never joined into one string.
  for (const auto& c : cases) EXPECT_EQ(platform::terminal_arguments(c.terminal, "T", cmd), c.expected) << c.terminal;
}

TEST(Terminal, BannerLinesAndCommandAreNeverShellCode) {
  // Run the wrapper for real: quotes and $ in the lines and the path stay text.
  TempFolder dir;
  const fs::path tool = dir.path() / "it's $HOME";
  write_file(tool, "#!/bin/sh\necho \"tool ran: $1\"\n");
  fs::permissions(tool, fs::perms::owner_all);
  // The result is a full argv whose program prints each line wrapped in colour escape sequences
  // and then runs the tool. Quotes, "$(id)" and "$HOME" must come out literally, including in the
  // tool's own path.
  const auto argv = platform::banner_then({"line 'one' $(id)", "two"}, {tool.string(), "arg"});
  platform::ChildSpec child;
  child.program = argv[0];
  child.args.assign(argv.begin() + 1, argv.end());
  std::error_code ec;
  const auto r = platform::run_child(child, ec);
  ASSERT_FALSE(ec);
  EXPECT_EQ(r.out, "\033[33mline 'one' $(id)\033[0m\n\033[33mtwo\033[0m\ntool ran: arg\n");
}

TEST(SearchPath, SplitsAtColonsAndSkipsEmptyEntries) {
  using V = std::vector<fs::path>;
  EXPECT_EQ(platform::split_search_path("/usr/bin:/bin"), (V{"/usr/bin", "/bin"}));
  // Leading, trailing and doubled colons produce no entries. A relative entry such as "b" is kept
  // as given.
  EXPECT_EQ(platform::split_search_path(":/a::b:"), (V{"/a", "b"}));
  EXPECT_EQ(platform::split_search_path(""), V{});
}

// "Show in file manager" reports an xdg-open that fails or is missing
// instead of saying nothing.
TEST(ShowFolder, ReportsAnOpenerThatFailsOrIsMissing) {
  TempFolder dir;
  const char* old = std::getenv("PATH");
  const std::string saved = old ? old : "";
  const struct {
    const char* script;  // nullptr: no xdg-open at all
    bool ok;
    const char* says;
  } cases[] = {
      {"exit 0", true, ""},
      {"exit 3", false, "no file manager is set up"},
      {"exit 4", false, "xdg-open ended with code 4"},
      {nullptr, false, "xdg-open is not installed"},
  };
  for (const auto& c : cases) {
    fs::remove(dir.path() / "xdg-open");
    if (c.script) {
      write_file(dir.path() / "xdg-open", std::string("#!/bin/sh\n") + c.script + "\n");
      fs::permissions(dir.path() / "xdg-open", fs::perms::owner_all);
    }
    ::setenv("PATH", dir.path().c_str(), 1);
    const std::error_code ec = platform::show_folder(dir.path());
    ::setenv("PATH", saved.c_str(), 1);
    // Exit 0 is success. Exit codes 3 and 4 and a missing opener each map to their own message
    // text.
    EXPECT_EQ(!ec, c.ok) << (c.script ? c.script : "missing");
    if (!c.ok) {
      EXPECT_NE(ec.message().find(c.says), std::string::npos) << ec.message();
    }
  }
}

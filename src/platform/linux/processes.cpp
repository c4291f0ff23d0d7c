// Starting other programs on POSIX systems: always from an argument vector,
// never through a shell.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "platform/platform.h"

extern char** environ;

namespace ombrel::platform {

std::vector<fs::path> split_search_path(std::string_view text) {
  std::vector<fs::path> folders;
  for (;;) {
    const std::size_t colon = text.find(':');
    const std::string_view dir = text.substr(0, colon);
    if (!dir.empty()) folders.emplace_back(std::string(dir));
    if (colon == std::string_view::npos) return folders;
    text.remove_prefix(colon + 1);
  }
}

std::vector<fs::path> search_path() {
  const char* path = std::getenv("PATH");
  return split_search_path(path ? path : "/usr/local/bin:/usr/bin:/bin");
}

fs::path find_on_path(const std::string& name) {
  if (name.find('/') != std::string::npos) return fs::path(name);
  for (const fs::path& folder : search_path()) {
    if (const fs::path candidate = folder / name; is_program_file(candidate)) return candidate;
  }
  return {};
}

std::error_code start_detached(const std::string& program, const std::vector<std::string>& args) {
  const fs::path exe = find_on_path(program);
  if (exe.empty()) return std::make_error_code(std::errc::no_such_file_or_directory);
  std::vector<std::string> argv_storage{program};
  argv_storage.insert(argv_storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_storage) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) return {rc, std::generic_category()};
  // Reap the child when it ends so that it leaves no zombie behind.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return {};
}

namespace {

// xdg-open's exit codes as messages an artist can act on.
class OpenerCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "xdg-open"; }
  std::string message(int code) const override {
    if (code == 127) return "xdg-open is not installed, so no file manager can be opened";
    if (code == 3) return "no file manager is set up for folders (xdg-open found no program to use)";
    return "the file manager could not be opened (xdg-open ended with code " + std::to_string(code) + ")";
  }
};

const std::error_category& opener_category() {
  static const OpenerCategory category;
  return category;
}

}  // namespace

std::error_code show_folder(const fs::path& folder) {
  const fs::path exe = find_on_path("xdg-open");
  if (exe.empty()) return {127, opener_category()};
  std::string arg = folder.string();
  std::string name = "xdg-open";
  char* argv[] = {name.data(), arg.data(), nullptr};
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ);
  if (rc != 0) return {rc, std::generic_category()};
  // xdg-open ends soon after it handed the folder to a file manager, or
  // with a code when it could not; one still running after a while is
  // taken as working and reaped in the background.
  auto status = std::make_shared<std::promise<int>>();
  auto ended = status->get_future();
  std::thread([pid, status] {
    int st = 0;
    while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    status->set_value(WIFEXITED(st) ? WEXITSTATUS(st) : 4);
  }).detach();
  if (ended.wait_for(std::chrono::seconds(5)) != std::future_status::ready) return {};
  const int code = ended.get();
  return code == 0 ? std::error_code{} : std::error_code{code, opener_category()};
}

std::string file_manager_label() { return "file manager"; }

}  // namespace ombrel::platform

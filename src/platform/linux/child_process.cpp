// Running a child program to its end with pipes to its three standard
// streams: started with posix_spawn from an argument vector and an explicit
// environment (never through a shell), killed with its process group at the
// time limit, and always reaped.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <csignal>
#include <thread>

#include "platform/linux/last_error.h"
#include "platform/linux/unique_fd.h"
#include "platform/platform.h"

extern char** environ;

namespace ombrel::platform {
namespace {

// How long the readers may go on after the child ended: a grandchild that
// inherited the pipes must not keep the caller waiting.
constexpr std::chrono::milliseconds kDrainGrace{2000};


struct Pipe {
  UniqueFd read, write;
};

std::error_code make_pipe(Pipe& p) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return last_error();
  p.read = UniqueFd(fds[0]);
  p.write = UniqueFd(fds[1]);
  return {};
}

// Reads `fd` to its end, or until `stop` becomes readable (its write end was
// closed), keeping at most `limit` bytes; `cut` is set when more came.
void drain(int fd, int stop, std::string& into, std::size_t limit, std::atomic<bool>& cut) {
  char buffer[65536];
  for (;;) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stop, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) {
        // Reading on keeps a child that writes too much from blocking.
        const std::size_t keep = std::min(static_cast<std::size_t>(n), limit - into.size());
        into.append(buffer, keep);
        if (keep < static_cast<std::size_t>(n)) cut = true;
        continue;
      }
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      return;  // end of the stream or a read error
    }
    if (fds[1].revents) return;
  }
}

// Writes `data` to `fd` and closes it; gives up when the reader is gone or
// `stop` becomes readable.
void feed(UniqueFd fd, int stop, const std::string& data) {
  // A child that does not read its input must not end this program.
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) | O_NONBLOCK);
  std::size_t done = 0;
  while (done < data.size()) {
    pollfd fds[2] = {{fd.get(), POLLOUT, 0}, {stop, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents) return;
    const ssize_t n = ::write(fd.get(), data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return;
    }
    done += static_cast<std::size_t>(n);
  }
}

class SpawnActions {
 public:
  SpawnActions() { posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

class SpawnAttributes {
 public:
  SpawnAttributes() { posix_spawnattr_init(&attr_); }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attr_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  posix_spawnattr_t* get() { return &attr_; }

 private:
  posix_spawnattr_t attr_;
};

}  // namespace

std::map<std::string, std::string> current_environment() {
  std::map<std::string, std::string> env;
  for (char** e = environ; e && *e; ++e) {
    const std::string_view entry(*e);
    const std::size_t eq = entry.find('=');
    if (eq == std::string_view::npos || eq == 0) continue;
    env.emplace(std::string(entry.substr(0, eq)), std::string(entry.substr(eq + 1)));
  }
  return env;
}

ChildResult run_child(const ChildSpec& child, std::error_code& ec) {
  ChildResult result;
  ec.clear();
  Pipe in, out, err, stop;
  for (Pipe* p : {&in, &out, &err, &stop}) {
    if ((ec = make_pipe(*p))) return result;
  }

  SpawnActions actions;
  posix_spawn_file_actions_adddup2(actions.get(), in.read.get(), 0);
  posix_spawn_file_actions_adddup2(actions.get(), out.write.get(), 1);
  posix_spawn_file_actions_adddup2(actions.get(), err.write.get(), 2);
  if (!child.cwd.empty()) posix_spawn_file_actions_addchdir_np(actions.get(), child.cwd.c_str());

  // The child gets its own process group (so that a kill reaches whatever it
  // started), no blocked signals and default handlers for the signals this
  // program blocks or ignores.
  SpawnAttributes attr;
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, s);
  posix_spawnattr_setflags(attr.get(), POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setpgroup(attr.get(), 0);
  posix_spawnattr_setsigmask(attr.get(), &none);
  posix_spawnattr_setsigdefault(attr.get(), &defaults);

  std::vector<std::string> argv_text{child.program.string()};
  argv_text.insert(argv_text.end(), child.args.begin(), child.args.end());
  std::vector<char*> argv;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text;
  for (const auto& [name, value] : child.env) env_text.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, child.program.c_str(), actions.get(), attr.get(), argv.data(), envp.data());
  if (rc != 0) {
    ec = {rc, std::generic_category()};
    return result;
  }
  in.read.reset();
  out.write.reset();
  err.write.reset();

  // The readers report their end so that the caller can stop waiting early.
  std::mutex drained_mutex;
  std::condition_variable drained_changed;
  int drained = 0;
  std::atomic<bool> cut{false};
  auto reader = [&](int fd, std::string& into) {
    drain(fd, stop.read.get(), into, child.max_output, cut);
    std::lock_guard lock(drained_mutex);
    ++drained;
    drained_changed.notify_all();
  };
  std::thread writer(feed, std::move(in.write), stop.read.get(), std::cref(child.input));
  std::thread out_reader(reader, out.read.get(), std::ref(result.out));
  std::thread err_reader(reader, err.read.get(), std::ref(result.err));

  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
      break;
    }
    if (done < 0 && errno != EINTR) break;  // cannot be tested any more
    if (std::chrono::steady_clock::now() - start > child.limit) {
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      result.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(child.poll);
  }

  // Whatever the child left running may still hold the pipes: give the
  // readers a moment, then stop them.
  {
    std::unique_lock lock(drained_mutex);
    drained_changed.wait_for(lock, kDrainGrace, [&] { return drained == 2; });
  }
  stop.write.reset();
  writer.join();
  out_reader.join();
  err_reader.join();
  result.output_cut = cut;
  return result;
}

}  // namespace ombrel::platform

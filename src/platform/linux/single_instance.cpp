// One running copy per user: the first copy holds an exclusive lock on a
// lock file and listens on a Unix socket beside it; a later copy finds the
// lock taken, sends its arguments and working folder over the socket and
// ends. The lock dies with its process, so a socket left by a killed run is
// simply replaced by the next first copy.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/linux/last_error.h"
#include "platform/linux/unique_fd.h"
#include "platform/platform.h"

namespace ombrel::platform {
namespace {

constexpr std::size_t kMaxMessage = 1 << 20;
constexpr int kReplyWaitMs = 5000;
// How long a second copy keeps trying while the first is still starting.
constexpr int kHandOverAttempts = 50;
constexpr auto kAttemptPause = std::chrono::milliseconds(100);


bool make_address(const fs::path& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  if (text.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return true;
}

// Reads until the peer closes its side, at most `limit` bytes, waiting at
// most `wait_ms` for each piece.
bool read_all(int fd, std::string& into, std::size_t limit, int wait_ms) {
  char buffer[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, wait_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    into.append(buffer, static_cast<std::size_t>(n));
    if (into.size() > limit) return false;
  }
}

bool send_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The working folder and every argument, each ended by a NUL byte.
std::string encode(const SecondLaunch& launch) {
  std::string message = launch.cwd.string();
  message.push_back('\0');
  for (const auto& a : launch.args) {
    message += a;
    message.push_back('\0');
  }
  return message;
}

bool decode(const std::string& message, SecondLaunch& launch) {
  if (message.empty() || message.back() != '\0') return false;
  std::size_t start = 0;
  bool first = true;
  while (start < message.size()) {
    const std::size_t end = message.find('\0', start);
    std::string piece = message.substr(start, end - start);
    if (first) {
      launch.cwd = fs::path(piece);
      first = false;
    } else {
      launch.args.push_back(std::move(piece));
    }
    start = end + 1;
  }
  return true;
}

// Sends a launch to the running copy and waits for its receipt.
bool hand_over(const fs::path& socket_path, const SecondLaunch& launch) {
  sockaddr_un address;
  if (!make_address(socket_path, address)) return false;
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return false;
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return false;
  if (!send_all(fd.get(), encode(launch))) return false;
  ::shutdown(fd.get(), SHUT_WR);
  std::string reply;
  return read_all(fd.get(), reply, 16, kReplyWaitMs) && reply == "ok\n";
}

class UnixInstanceGuard final : public InstanceGuard {
 public:
  UnixInstanceGuard(UniqueFd lock, UniqueFd listener, fs::path socket_path)
      : lock_(std::move(lock)), listener_(std::move(listener)), socket_path_(std::move(socket_path)) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) == 0) {
      stop_read_ = UniqueFd(fds[0]);
      stop_write_ = UniqueFd(fds[1]);
    }
  }
  UnixInstanceGuard(const UnixInstanceGuard&) = delete;
  UnixInstanceGuard& operator=(const UnixInstanceGuard&) = delete;

  ~UnixInstanceGuard() override {
    stop_write_.reset();
    if (thread_.joinable()) thread_.join();
    ::unlink(socket_path_.c_str());
  }

  void listen(std::function<void(const SecondLaunch&)> on_launch) override {
    if (thread_.joinable()) return;
    thread_ = std::thread([this, on_launch = std::move(on_launch)] { serve(on_launch); });
  }

 private:
  void serve(const std::function<void(const SecondLaunch&)>& on_launch) {
    for (;;) {
      pollfd fds[2] = {{listener_.get(), POLLIN, 0}, {stop_read_.get(), POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents) return;
      UniqueFd peer(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (!peer) continue;
      // Only this user's own programs may hand over a launch.
      ucred cred{};
      socklen_t len = sizeof cred;
      if (::getsockopt(peer.get(), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid()) continue;
      std::string message;
      SecondLaunch launch;
      if (!read_all(peer.get(), message, kMaxMessage, kReplyWaitMs) || !decode(message, launch)) continue;
      send_all(peer.get(), "ok\n");
      peer.reset();
      if (on_launch) on_launch(launch);
    }
  }

  UniqueFd lock_, listener_;
  fs::path socket_path_;
  UniqueFd stop_read_, stop_write_;
  std::thread thread_;
};

}  // namespace

InstanceClaim claim_single_instance(const fs::path& folder, const std::string& app_id, const SecondLaunch& launch) {
  InstanceClaim claim;
  std::error_code ec;
  fs::create_directories(folder, ec);
  const fs::path lock_path = folder / (app_id + ".lock");
  const fs::path socket_path = folder / (app_id + ".sock");
  sockaddr_un address;
  if (!make_address(socket_path, address)) {
    claim.error = std::make_error_code(std::errc::filename_too_long);
    return claim;
  }

  for (int attempt = 0; attempt < kHandOverAttempts; ++attempt) {
    UniqueFd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!lock) {
      claim.error = last_error();
      return claim;
    }
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
      // This copy is the first: whatever socket is there is a dead run's.
      ::unlink(socket_path.c_str());
      UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
      if (!listener) {
        claim.error = last_error();
        return claim;
      }
      const mode_t old_mask = ::umask(0077);
      const int bound = ::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
      ::umask(old_mask);
      if (bound != 0 || ::listen(listener.get(), 16) != 0) {
        claim.error = last_error();
        return claim;
      }
      claim.guard = std::make_unique<UnixInstanceGuard>(std::move(lock), std::move(listener), socket_path);
      return claim;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      claim.error = last_error();
      return claim;
    }
    // Another copy holds the lock; it may still be opening its socket.
    if (hand_over(socket_path, launch)) {
      claim.handed_over = true;
      return claim;
    }
    std::this_thread::sleep_for(kAttemptPause);
  }
  claim.error = std::make_error_code(std::errc::timed_out);
  return claim;
}

}  // namespace ombrel::platform

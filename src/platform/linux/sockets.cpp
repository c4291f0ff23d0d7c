/*
 * Wrappers over POSIX sockets that take descriptors as std::intptr_t. Each retries calls that
 * EINTR interrupts, and sends use MSG_NOSIGNAL so that a vanished peer returns an error rather
 * than a signal. close_socket_gracefully builds on wait_socket to drain the peer's last bytes
 * before closing.
 */
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "platform/platform.h"

namespace ombrel::platform {

void prepare_listen_socket(std::intptr_t socket) {
  const int yes = 1;
  ::setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

SocketWait wait_socket(std::intptr_t socket, bool for_write, std::chrono::microseconds timeout) {
  using namespace std::chrono;
  pollfd fd{static_cast<int>(socket), static_cast<short>(for_write ? POLLOUT : POLLIN), 0};
  const auto deadline = steady_clock::now() + timeout;
  for (;;) {
    // Adding 999 µs before truncating rounds the wait up, so 1500 µs left becomes 2 ms and a small
    // remainder does not poll with a zero timeout; the time left is recomputed after each EINTR.
    const auto left = duration_cast<milliseconds>(deadline - steady_clock::now() + microseconds(999));
    const int n = ::poll(&fd, 1, static_cast<int>(std::max<milliseconds::rep>(left.count(), 0)));
    // POLLNVAL means the descriptor is not open. Errors and hang-ups count as ready, so the next
    // read or send reports them.
    if (n > 0) return (fd.revents & POLLNVAL) ? SocketWait::failed : SocketWait::ready;
    if (n == 0) return SocketWait::timed_out;
    if (errno != EINTR) return SocketWait::failed;
  }
}

std::ptrdiff_t socket_receive(std::intptr_t socket, void* data, std::size_t size) {
  for (;;) {
    const ssize_t n = ::recv(static_cast<int>(socket), data, size, 0);
    if (n >= 0 || errno != EINTR) return n;
  }
}

std::ptrdiff_t socket_send(std::intptr_t socket, const void* data, std::size_t size) {
  for (;;) {
    const ssize_t n = ::send(static_cast<int>(socket), data, size, MSG_NOSIGNAL);
    if (n >= 0 || errno != EINTR) return n;
  }
}

void socket_address(std::intptr_t socket, bool remote, std::string& ip, int& port) {
  ip.clear();
  port = 0;
  sockaddr_storage addr{};
  socklen_t length = sizeof addr;
  auto* a = reinterpret_cast<sockaddr*>(&addr);
  // getpeername and getsockname have the same signature, so the conditional picks which one to
  // call.
  if ((remote ? ::getpeername : ::getsockname)(static_cast<int>(socket), a, &length) != 0) return;
  char host[NI_MAXHOST];
  if (::getnameinfo(a, length, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0) return;
  ip = host;
  if (addr.ss_family == AF_INET) port = ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
  if (addr.ss_family == AF_INET6) port = ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port);
}

void close_socket_gracefully(std::intptr_t socket, std::chrono::milliseconds linger) {
  using namespace std::chrono;
  const int fd = static_cast<int>(socket);
  // The drain runs only when the sending side could be shut; either way the descriptor is closed
  // below.
  if (::shutdown(fd, SHUT_WR) == 0) {
    const auto deadline = steady_clock::now() + linger;
    char dropped[16384];
    for (;;) {
      const ssize_t n = ::recv(fd, dropped, sizeof dropped, MSG_DONTWAIT);
      if (n == 0) break;
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) break;
      const auto left = duration_cast<microseconds>(deadline - steady_clock::now());
      if (left.count() <= 0) break;
      // Nothing queued yet (EAGAIN), so wait for more until the deadline. The loop ends at the
      // peer's close, at another error, or when time runs out.
      if (n < 0 && wait_socket(socket, false, left) != SocketWait::ready) break;
    }
  }
  ::close(fd);
}

}  // namespace ombrel::platform

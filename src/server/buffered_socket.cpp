/*
 * Wraps a socket with a heap buffer that a single receive fills, and only when the buffer is
 * empty. read() copies out of the buffer and take() lends a view into it. Both refill through
 * wait_socket and then socket_receive, with begin_ and end_ marking the unread bytes. write(),
 * readable() and wait_for_request() use the same wait with their own timeouts. wait_for_request()
 * slices its wait into tenth-of-a-second steps so the caller's keep_waiting can stop it.
 */
#include "server/buffered_socket.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"

namespace ombrel::server {

// A buffer size of 0 is raised to 1, so a receive always has room to write into.
BufferedSocket::BufferedSocket(std::intptr_t socket, std::chrono::microseconds read_timeout,
                               std::chrono::microseconds write_timeout, std::size_t buffer_bytes)
    : socket_(socket),
      read_timeout_(read_timeout),
      write_timeout_(write_timeout),
      capacity_(std::max<std::size_t>(buffer_bytes, 1)),
      // Left unfilled: only what a receive writes is ever touched.
      buffer_(new char[capacity_]) {}

std::ptrdiff_t BufferedSocket::read(char* data, std::size_t size) {
  if (size == 0) return 0;
  if (begin_ == end_) {
    if (platform::wait_socket(socket_, false, read_timeout_) != platform::SocketWait::ready) return -1;
    // A read as large as the buffer gains nothing from it.
    if (size >= capacity_) return platform::socket_receive(socket_, data, size);
    const std::ptrdiff_t n = platform::socket_receive(socket_, buffer_.get(), capacity_);
    // On 0 (peer closed) or an error, begin_ and end_ stay equal, so the buffer still reads as
    // empty.
    if (n <= 0) return n;
    begin_ = 0;
    end_ = static_cast<std::size_t>(n);
  }
  const std::size_t count = std::min(size, end_ - begin_);
  std::memcpy(data, buffer_.get() + begin_, count);
  begin_ += count;
  return static_cast<std::ptrdiff_t>(count);
}

std::string_view BufferedSocket::take(std::size_t size) {
  if (size == 0) return {};
  if (begin_ == end_) {
    if (platform::wait_socket(socket_, false, read_timeout_) != platform::SocketWait::ready) return {};
    const std::ptrdiff_t n = platform::socket_receive(socket_, buffer_.get(), capacity_);
    if (n <= 0) return {};
    begin_ = 0;
    end_ = static_cast<std::size_t>(n);
  }
  const std::size_t count = std::min(size, end_ - begin_);
  begin_ += count;
  // begin_ has already moved past the bytes, so the view starts count bytes back. The next refill
  // overwrites them.
  return {buffer_.get() + begin_ - count, count};
}

std::ptrdiff_t BufferedSocket::write(const char* data, std::size_t size) {
  if (!writable()) return -1;
  return platform::socket_send(socket_, data, size);
}

bool BufferedSocket::readable() const {
  // Buffered bytes count as readable without touching the socket.
  return begin_ != end_ || platform::wait_socket(socket_, false, read_timeout_) == platform::SocketWait::ready;
}

bool BufferedSocket::writable() const {
  return platform::wait_socket(socket_, true, write_timeout_) == platform::SocketWait::ready;
}

bool BufferedSocket::wait_for_request(std::chrono::milliseconds limit, const std::function<bool()>& keep_waiting) const {
  using namespace std::chrono;
  if (begin_ != end_) return true;
  const auto deadline = steady_clock::now() + limit;
  while (keep_waiting()) {
    const auto left = duration_cast<microseconds>(deadline - steady_clock::now());
    if (left.count() <= 0) return false;
    // Each wait is at most 100 ms, so keep_waiting is asked again at that pace. For example, a 250
    // ms limit waits about 100, 100, then 50.
    switch (platform::wait_socket(socket_, false, std::min<microseconds>(left, milliseconds(100)))) {
      case platform::SocketWait::ready: return true;
      case platform::SocketWait::failed: return false;
      case platform::SocketWait::timed_out: break;
    }
  }
  return false;
}

}  // namespace ombrel::server

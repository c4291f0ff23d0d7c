// One connection's socket, read through a large buffer. The HTTP library
// reads a body a few kilobytes at a time and waits on the socket before each
// read; served from memory, those reads cost a copy each, and the socket is
// waited on and read only when the buffer is empty, in large reads.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace ombrel::server {

inline constexpr std::size_t kReceiveBufferBytes = std::size_t{256} << 10;

class BufferedSocket {
 public:
  BufferedSocket(std::intptr_t socket, std::chrono::microseconds read_timeout, std::chrono::microseconds write_timeout,
                 std::size_t buffer_bytes = kReceiveBufferBytes);
  BufferedSocket(const BufferedSocket&) = delete;
  BufferedSocket& operator=(const BufferedSocket&) = delete;

  // Up to `size` bytes: those already received first, else what one receive
  // brings after waiting at most the read timeout. 0 when the peer has
  // closed, -1 on a timeout or an error.
  std::ptrdiff_t read(char* data, std::size_t size);
  // Like read(), but hands over up to `size` of the bytes in the buffer
  // itself instead of a copy; the view holds until the next call. Empty
  // when the peer has closed, on a timeout or an error.
  std::string_view take(std::size_t size);
  // Sends up to `size` bytes once there is room within the write timeout;
  // -1 on a timeout or an error.
  std::ptrdiff_t write(const char* data, std::size_t size);
  // True when a read would not wait out the read timeout.
  bool readable() const;
  bool writable() const;
  // Waits for the next request on a kept-alive connection: true at once when
  // its first bytes are already received, true when some arrive (or the peer
  // closes, which the next read reports) within `limit`, false when `limit`
  // passes, the socket fails or `keep_waiting` turns false (it is asked
  // every tenth of a second).
  bool wait_for_request(std::chrono::milliseconds limit, const std::function<bool()>& keep_waiting) const;

  std::intptr_t socket() const { return socket_; }
  std::size_t buffered() const { return end_ - begin_; }

 private:
  std::intptr_t socket_;
  std::chrono::microseconds read_timeout_, write_timeout_;
  std::size_t capacity_;
  std::unique_ptr<char[]> buffer_;
  std::size_t begin_ = 0, end_ = 0;
};

}  // namespace ombrel::server

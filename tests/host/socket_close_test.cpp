// Closing a connection: the peer gets everything sent on it even when bytes
// it sent were never read, and a peer that neither closes nor stops sending
// holds the close no longer than its linger.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "platform/platform.h"

using namespace std::chrono_literals;
namespace platform = ombrel::platform;

namespace {

// Both ends of a loopback connection, with small buffers so that a few
// hundred kilobytes fill them.
struct Connection {
  int client = -1, server = -1;

  Connection() {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    const int small = 16 << 10;
    ::setsockopt(listener, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
      ::close(listener);
      return;
    }
    client = ::socket(AF_INET, SOCK_STREAM, 0);
    ::setsockopt(client, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    if (::connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) server = ::accept(listener, nullptr, nullptr);
    ::close(listener);
  }
  ~Connection() {
    if (client >= 0) ::close(client);
  }
  bool ok() const { return client >= 0 && server >= 0; }
};

// Sends from `fd` until its buffers, and the peer's, are full; the count.
std::size_t fill(int fd) {
  const std::string block(4096, 'x');
  std::size_t sent = 0;
  for (ssize_t n; (n = ::send(fd, block.data(), block.size(), MSG_DONTWAIT | MSG_NOSIGNAL)) > 0;) sent += n;
  return sent;
}

}  // namespace

// A request queued behind the last one answered stays unread when the
// server closes; the answers still in its send buffer must arrive whole.
TEST(SocketClose, ThePeerGetsEverySentByteThoughItsOwnBytesWentUnread) {
  Connection c;
  ASSERT_TRUE(c.ok());
  ASSERT_EQ(::send(c.client, "GET /next HTTP/1.1\r\n\r\n", 22, MSG_NOSIGNAL), 22);
  pollfd arrived{c.server, POLLIN, 0};
  ASSERT_EQ(::poll(&arrived, 1, 10000), 1);
  const std::size_t sent = fill(c.server);
  ASSERT_GT(sent, 0u);
  std::thread closer([&] { platform::close_socket_gracefully(c.server, 10s); });
  // A reset would come at once, and take the bytes still on their way
  // with it; only then does the client read.
  pollfd reset{c.client, POLLRDHUP, 0};
  ::poll(&reset, 1, 500);
  std::size_t received = 0;
  char buf[4096];
  ssize_t n;
  while ((n = ::recv(c.client, buf, sizeof buf, 0)) > 0) received += n;
  ::close(c.client);
  c.client = -1;
  closer.join();
  EXPECT_EQ(n, 0) << "the connection was reset: " << std::strerror(errno);
  EXPECT_EQ(received, sent);
}

// A peer that neither closes nor reads, idle or sending without end, is
// cut off once the linger has passed.
TEST(SocketClose, APeerThatNeverClosesIsCutOffAfterTheLinger) {
  for (const bool keeps_sending : {false, true}) {
    Connection c;
    ASSERT_TRUE(c.ok());
    std::atomic<bool> closed{false};
    std::thread sender([&] {
      const std::string block(4096, 's');
      while (keeps_sending && ::send(c.client, block.data(), block.size(), MSG_NOSIGNAL) > 0) {
      }
    });
    std::thread closer([&] {
      platform::close_socket_gracefully(c.server, 200ms);
      closed = true;
    });
    const auto limit = std::chrono::steady_clock::now() + 20s;
    while (!closed && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(closed) << keeps_sending;
    // The sender's next send fails once the server's end is gone.
    if (!closed) ::shutdown(c.server, SHUT_RDWR);
    closer.join();
    sender.join();
  }
}

// The threads that serve connections: one thread per connection, so that a
// long poll, a folder dialog or an assistant run never keeps another request
// waiting, but at most a fixed number at once (the rest wait their turn), and
// a thread that cannot be made never ends the program.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace ombrel::server {

inline constexpr std::size_t kMaxConnectionThreads = 64;

class ConnectionThreads {
 public:
  using Task = std::function<void()>;
  // Starts `body` on a new detached thread; throws std::system_error when
  // the system has no thread to give.
  using ThreadStarter = std::function<void(Task body)>;

  explicit ConnectionThreads(std::size_t max_threads = kMaxConnectionThreads, ThreadStarter start = {});
  ConnectionThreads(const ConnectionThreads&) = delete;
  ConnectionThreads& operator=(const ConnectionThreads&) = delete;

  // Runs `task` on a thread of its own, or queues it while all threads are
  // busy. When no thread can be made and none is running, the caller runs
  // it itself.
  void run(Task task);
  // Waits until every task has run.
  void wait_idle();

 private:
  void work(Task task);

  const std::size_t max_threads_;
  ThreadStarter start_;
  std::mutex mutex_;
  std::condition_variable idle_;
  std::deque<Task> waiting_;
  std::size_t running_ = 0;
};

}  // namespace ombrel::server

/*
 * Runs each task on a detached thread of its own, up to the cap, and queues the rest; a thread
 * that finishes a task takes the next queued one before ending, so the queue drains without a
 * separate dispatcher. `running_` and `waiting_` change only under `mutex_`.
 */
#include "server/connection_threads.h"

#include <system_error>
#include <thread>

namespace ombrel::server {

ConnectionThreads::ConnectionThreads(std::size_t max_threads, ThreadStarter start)
    : max_threads_(max_threads < 1 ? 1 : max_threads), start_(std::move(start)) {
  if (!start_) start_ = [](Task body) { std::thread(std::move(body)).detach(); };
}

void ConnectionThreads::run(Task task) {
  {
    std::lock_guard lock(mutex_);
    if (running_ >= max_threads_) {
      waiting_.push_back(std::move(task));
      return;
    }
    ++running_;
  }
  try {
    start_([this, task] { work(task); });
    return;
  } catch (const std::system_error&) {
    // Out of threads (a process limit): the connection waits for a running
    // thread to take it, unless there is none.
  }
  {
    std::lock_guard lock(mutex_);
    // This call already counted itself, so more than one means another thread will take the queued
    // task; otherwise it runs here.
    if (running_ > 1) {
      --running_;
      waiting_.push_back(std::move(task));
      return;
    }
  }
  work(std::move(task));
}

void ConnectionThreads::work(Task task) {
  for (;;) {
    task();
    std::lock_guard lock(mutex_);
    if (waiting_.empty()) {
      if (--running_ == 0) idle_.notify_all();
      return;
    }
    task = std::move(waiting_.front());
    waiting_.pop_front();
  }
}

void ConnectionThreads::wait_idle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return running_ == 0 && waiting_.empty(); });
}

}  // namespace ombrel::server

/*
 * Runs a worker thread that drains a queue of string views into a FileReplacement in order. Once
 * end() has been called and the queue is empty, it syncs the file. write() pushes and notifies,
 * while wait_idle(), wait() and the destructor sleep on the same condition variable. The worker
 * wakes them when the queue empties and when it finishes. If the thread cannot start, write() and
 * wait() call the file directly.
 */
#include "server/background_writer.h"

namespace ombrel::server {

BackgroundWriter::BackgroundWriter(FileReplacement& file) : file_(file) {
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    // No thread to spare: write() and wait() do the work on the caller's.
  }
}

BackgroundWriter::~BackgroundWriter() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    // stopped_ outranks both queued slices and ended_, so run() exits without writing the rest or
    // syncing.
    stopped_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void BackgroundWriter::write(std::string_view slice) {
  if (slice.empty()) return;
  if (!thread_.joinable()) {
    if (!error_) error_ = file_.write(slice);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(slice);
  }
  changed_.notify_all();
}

void BackgroundWriter::wait_idle() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return (queue_.empty() && !writing_) || finished_; });
}

void BackgroundWriter::end() {
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
  }
  changed_.notify_all();
}

std::error_code BackgroundWriter::wait() {
  if (!thread_.joinable()) {
    if (!error_) error_ = file_.sync();
    return error_;
  }
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return finished_; });
  return error_;
}

void BackgroundWriter::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !queue_.empty() || ended_ || stopped_; });
    if (stopped_) break;
    if (queue_.empty()) {  // ended, all written
      if (!error_) {
        // The lock is dropped around disk work so that write() callers never wait on the disk.
        lock.unlock();
        const std::error_code ec = file_.sync();
        lock.lock();
        error_ = ec;
      }
      break;
    }
    const std::string_view slice = queue_.front();
    queue_.pop_front();
    if (!error_) {  // after an error the rest is skipped
      writing_ = true;
      lock.unlock();
      const std::error_code ec = file_.write(slice);
      lock.lock();
      writing_ = false;
      if (ec) error_ = ec;
    }
    // Wakes wait_idle() once the queue drains; writing_ is already false at this point.
    if (queue_.empty()) changed_.notify_all();
  }
  // Drops any views left unwritten by a stop.
  queue_.clear();
  finished_ = true;
  changed_.notify_all();
}

}  // namespace ombrel::server

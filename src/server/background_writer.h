// Writing a file on a thread of its own while its data still arrives: the
// receiving thread never waits on the disk.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include "server/storage.h"

namespace ombrel::server {

// Writes the slices handed to it to `file` in order, then syncs it. The
// slices are not copied: they point into the caller's buffer, which must
// stay where it is until they are written (wait_idle() before it moves).
// After the first error the rest is skipped; wait() reports it. Where no
// thread can be made, each slice is written by the caller.
class BackgroundWriter {
 public:
  explicit BackgroundWriter(FileReplacement& file);
  // Stops at the slice being written, skips the sync, and waits for the
  // thread: what a refused body or a failed check leaves to the
  // replacement, which removes its temporary file.
  ~BackgroundWriter();
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;

  void write(std::string_view slice);
  // Returns once every slice handed over is written.
  void wait_idle();
  // No more slices: the file is synced after the last one.
  void end();
  // Waits until the slices are written and the file synced (after end());
  // the first error.
  std::error_code wait();

 private:
  void run();

  FileReplacement& file_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string_view> queue_;
  bool writing_ = false;  // a slice taken from the queue is being written
  bool ended_ = false;
  bool finished_ = false;  // the thread has done all it will do
  bool stopped_ = false;
  std::error_code error_;
  std::thread thread_;
};

}  // namespace ombrel::server

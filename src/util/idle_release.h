// One costly thing (a large parser, a large buffer) kept between uses and
// let go once it has not been used for a while: saves of a large project
// come again and again (autosave), and on some machines most of the work on
// fresh memory is the system handing over and clearing its pages.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace ombrel::util {

// Guards the kept thing: one use at a time, and `release` (which lets the
// thing go) called on a thread of its own once `idle` passes after a use
// without another one. Never destroy one: its thread may outlive the
// program's static objects, so keep it in memory that is never freed.
class IdleRelease {
 public:
  IdleRelease(std::chrono::milliseconds idle, std::function<void()> release);
  IdleRelease(const IdleRelease&) = delete;
  IdleRelease& operator=(const IdleRelease&) = delete;

  // Starts a use: false when another use holds the thing, or when no thread
  // can be had to let it go later (the caller then uses a fresh one of its
  // own). Waits while `release` runs.
  bool take();
  // Ends the use begun by a successful take(); the idle time counts from here.
  void give_back();

 private:
  bool releaser_started();  // with mutex_ held
  void release_when_idle();

  const std::chrono::milliseconds idle_;
  const std::function<void()> release_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::chrono::steady_clock::time_point last_use_;
  bool taken_ = false, holding_ = false, releaser_tried_ = false, releaser_running_ = false;
};

}  // namespace ombrel::util

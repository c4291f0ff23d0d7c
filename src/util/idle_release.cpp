/*
 * Hands one kept thing to one user at a time. On the first take() it starts a detached thread that
 * calls the release function once the thing has sat unused for the idle time. All state is read
 * and written under mutex_, and changed_ wakes the thread when a use ends.
 */
#include "util/idle_release.h"

#include <system_error>
#include <thread>
#include <utility>

namespace ombrel::util {

IdleRelease::IdleRelease(std::chrono::milliseconds idle, std::function<void()> release)
    : idle_(idle), release_(std::move(release)) {}

bool IdleRelease::take() {
  std::lock_guard lock(mutex_);
  if (taken_ || !releaser_started()) return false;
  taken_ = true;
  return true;
}

void IdleRelease::give_back() {
  {
    std::lock_guard lock(mutex_);
    taken_ = false;
    holding_ = true;
    last_use_ = std::chrono::steady_clock::now();
  }
  changed_.notify_all();
}

bool IdleRelease::releaser_started() {
  if (!releaser_tried_) {
    releaser_tried_ = true;
    try {
      std::thread([this] { release_when_idle(); }).detach();
      releaser_running_ = true;
    } catch (const std::system_error&) {
      // No thread to spare: every use gets a thing of its own.
    }
  }
  return releaser_running_;
}

void IdleRelease::release_when_idle() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return holding_ && !taken_; });
    const auto due = last_use_ + idle_;
    if (std::chrono::steady_clock::now() < due) {
      // After waking, the loop checks again. A take() or a later give_back() made in the meantime
      // holds off the release or moves its due time.
      changed_.wait_until(lock, due);
      continue;
    }
    release_();
    holding_ = false;
  }
}

}  // namespace ombrel::util

// The host's one record of shared state. Every mutable field is atomic or
// guarded by its own mutex, and no code holds two of those mutexes at once.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/platform.h"

namespace ombrel {

namespace fs = std::filesystem;

inline constexpr const char* kAppId = "com.tolmere.ombrel";
inline constexpr const char* kProductName = "Ombrel";
inline constexpr const char* kProductVersion = "1.0.0";

// One desktop event waiting in the queue.
struct QueuedEvent {
  std::chrono::steady_clock::time_point created;
  std::uint64_t id = 0;
  nlohmann::json event;
};

// Durations that tests shorten.
struct Timings {
  std::chrono::milliseconds long_poll{20000};
  std::chrono::milliseconds event_lifetime{60000};
  std::chrono::milliseconds close_grace{3000};
  std::chrono::milliseconds claude_limit{300000};
};

struct Shared {
  // Immutable after start-up.
  fs::path app_data;
  fs::path settings_path;
  fs::path default_folder;
  fs::path assistant_folder;  // private; one work folder per chat inside
  std::uint16_t port = 0;
  std::string access_key;  // what every /api/ request must carry
  Timings timings;
  std::shared_ptr<platform::Desktop> desktop;

  // The current projects folder.
  fs::path projects_folder() const;
  void set_projects_folder(fs::path folder);

  // Chat id -> the assistant's conversation id.
  std::mutex conversations_mutex;
  std::map<std::string, std::string> conversations;

  // Desktop events and their waiters.
  std::mutex events_mutex;
  std::condition_variable events_changed;
  std::deque<QueuedEvent> events;
  std::atomic<std::uint64_t> next_event_id{0};

  // Files the page may read through /api/app/file.
  std::mutex allowed_mutex;
  std::set<fs::path> allowed_files;

  // Close handshake: set once closing was decided; and the id of the newest
  // close request the page acknowledged (it acknowledges every older one).
  std::atomic<bool> close_now{false};
  std::atomic<std::uint64_t> acknowledged_close{0};
  // The id of the newest close request, and whether a page has asked for
  // desktop events (it loaded, so a late answer means busy, not missing).
  std::atomic<std::uint64_t> newest_close{0};
  std::atomic<bool> page_listening{false};

 private:
  mutable std::mutex projects_mutex_;
  fs::path projects_folder_;
};

}  // namespace ombrel

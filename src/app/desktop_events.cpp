/*
 * Keeps the desktop event queue in Shared. push_event stamps each event with the next id and wakes
 * every waiter, and wait_for_events hands a poll every queued event newer than the id it last saw.
 * announce_file and handle_second_launch feed the queue with open-file events, allowing the file
 * before announcing it. Events leave the queue only during a later push, once older than
 * event_lifetime.
 */
#include "app/desktop_events.h"

#include "util/text.h"

namespace ombrel {

std::uint64_t push_event(Shared& shared, nlohmann::json event) {
  // fetch_add returns the old value, so ids start at 1: the first push reads 0 and gets 1, which
  // leaves 0 free to mean "nothing seen yet".
  const std::uint64_t id = shared.next_event_id.fetch_add(1) + 1;
  const auto now = std::chrono::steady_clock::now();
  {
    std::lock_guard lock(shared.events_mutex);
    // The queue is pruned only here: with the default lifetime of 60 s, a page that polls again
    // later than that misses older events.
    std::erase_if(shared.events, [&](const QueuedEvent& e) {
      return now - e.created >= shared.timings.event_lifetime;
    });
    shared.events.push_back({now, id, std::move(event)});
  }
  shared.events_changed.notify_all();
  return id;
}

nlohmann::json wait_for_events(Shared& shared, std::uint64_t after, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  std::unique_lock lock(shared.events_mutex);
  for (;;) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& e : shared.events) {
      if (e.id > after) {
        nlohmann::json copy = e.event;
        copy["id"] = e.id;
        list.push_back(std::move(copy));
      }
    }
    // Returns at once when anything newer is queued; after the deadline it returns an empty list.
    if (!list.empty() || std::chrono::steady_clock::now() >= deadline) {
      return nlohmann::json{{"events", std::move(list)}};
    }
    // The loop checks the queue again after each wake, because a wake may bring only events that
    // are not newer than `after`.
    shared.events_changed.wait_until(lock, deadline);
  }
}

bool announce_file(Shared& shared, const fs::path& file) {
  std::error_code ec;
  const fs::path canonical = fs::canonical(file, ec);
  if (ec) return false;
  bool in_folder = false;
  const fs::path folder = fs::canonical(shared.projects_folder(), ec);
  // Only a file directly in the projects folder counts, not one in a subfolder; when the folder
  // cannot be resolved, the file is still announced, with inFolder false.
  if (!ec) in_folder = canonical.parent_path() == folder;
  {
    std::lock_guard lock(shared.allowed_mutex);
    // The file is allowed before its event is pushed, so a page that reacts to the event can
    // already read it.
    shared.allowed_files.insert(canonical);
  }
  push_event(shared, {{"type", "open-file"},
                      {"path", util::path_text(canonical)},
                      {"name", util::path_text(canonical.stem())},
                      {"inFolder", in_folder}});
  return true;
}

fs::path find_project_argument(const std::vector<std::string>& argv, const fs::path& cwd) {
  for (std::size_t i = 1; i < argv.size(); ++i) {
    fs::path p(argv[i]);
    // The extension is lowercased first, so "Sketch.BRV" matches.
    if (util::ascii_lower(util::path_text(p.extension())) != ".brv") continue;
    if (p.is_relative()) p = cwd / p;
    std::error_code ec;
    if (fs::is_regular_file(p, ec)) return p;
  }
  return {};
}

void handle_second_launch(Shared& shared, const std::vector<std::string>& argv, const fs::path& cwd) {
  // The window is raised only when one exists.
  if (shared.desktop && shared.desktop->has_window()) shared.desktop->raise_main_window();
  if (const fs::path file = find_project_argument(argv, cwd); !file.empty()) announce_file(shared, file);
}

}  // namespace ombrel

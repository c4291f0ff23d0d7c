#include "app/close_handshake.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "app/desktop_events.h"

namespace ombrel {
namespace {

constexpr auto kAnswerPoll = std::chrono::milliseconds(50);

void close_at_once(Shared& shared) {
  shared.close_now = true;
  shared.desktop->destroy_main_window();
}

// A loaded page missed the grace time for request `id`: it is busy (a save
// of a large painting takes seconds), so the artist chooses while the page
// is still waited for; its answer takes the question away.
void wait_for_busy_page(const std::shared_ptr<Shared>& shared, std::uint64_t id) {
  enum Answer { kNone, kWait, kClose };
  auto answer = std::make_shared<std::atomic<int>>(kNone);
  shared->desktop->ask_still_busy([answer](bool close) { *answer = close ? kClose : kWait; });
  for (;;) {
    if (*answer == kClose) return close_at_once(*shared);
    const bool answered = shared->acknowledged_close >= id || shared->close_now;
    // A newer request has its own timer and question.
    const bool superseded = shared->newest_close != id;
    if (answered || superseded || !shared->desktop->has_window()) {
      if (*answer == kNone) shared->desktop->dismiss_still_busy();
      return;
    }
    std::this_thread::sleep_for(kAnswerPoll);
  }
}

}  // namespace

bool handle_close_request(const std::shared_ptr<Shared>& shared) {
  if (shared->close_now) return true;
  const std::uint64_t id = push_event(*shared, {{"type", "close-request"}});
  std::uint64_t newest = shared->newest_close.load();
  while (newest < id && !shared->newest_close.compare_exchange_weak(newest, id)) {
  }
  // Each timer looks only at its own request: a later request must not undo
  // the page's answer to an earlier one.
  std::thread([shared, id] {
    std::this_thread::sleep_for(shared->timings.close_grace);
    if (shared->acknowledged_close >= id || shared->close_now) return;
    if (!shared->page_listening) return close_at_once(*shared);
    // An older unanswered request leaves the question to the newest one.
    if (shared->newest_close != id) return;
    wait_for_busy_page(shared, id);
  }).detach();
  return false;
}

void acknowledge_close(Shared& shared, std::optional<std::uint64_t> id) {
  // An id beyond the newest event cannot answer a request yet to come.
  const std::uint64_t newest = shared.next_event_id.load();
  const std::uint64_t upto = id ? std::min(*id, newest) : newest;
  std::uint64_t seen = shared.acknowledged_close.load();
  while (seen < upto && !shared.acknowledged_close.compare_exchange_weak(seen, upto)) {
  }
}

}  // namespace ombrel

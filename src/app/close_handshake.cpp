#include "app/close_handshake.h"

#include <algorithm>
#include <thread>

#include "app/desktop_events.h"

namespace ombrel {

bool handle_close_request(const std::shared_ptr<Shared>& shared) {
  if (shared->close_now) return true;
  const std::uint64_t id = push_event(*shared, {{"type", "close-request"}});
  // Each timer looks only at its own request: a later request must not undo
  // the page's answer to an earlier one.
  std::thread([shared, id] {
    std::this_thread::sleep_for(shared->timings.close_grace);
    if (shared->acknowledged_close < id) {
      shared->close_now = true;
      shared->desktop->destroy_main_window();
    }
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

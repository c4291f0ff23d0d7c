#include "app/close_handshake.h"

#include <thread>

#include "app/desktop_events.h"

namespace ombrel {

bool handle_close_request(const std::shared_ptr<Shared>& shared) {
  if (shared->close_now) return true;
  shared->acknowledged = false;
  push_event(*shared, {{"type", "close-request"}});
  std::thread([shared] {
    std::this_thread::sleep_for(shared->timings.close_grace);
    if (!shared->acknowledged) {
      shared->close_now = true;
      shared->desktop->destroy_main_window();
    }
  }).detach();
  return false;
}

}  // namespace ombrel

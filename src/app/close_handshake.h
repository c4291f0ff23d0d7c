// The close handshake: a request to close the main window is held back and
// handed to the page, which may ask the artist to save first. A page that
// does not answer in time does not keep the window open.
#pragma once

#include <memory>

#include "app/shared.h"

namespace ombrel {

// Called when the user asks to close the main window. Returns true when the
// window may close now; otherwise queues a "close-request" event and starts
// the grace timer.
bool handle_close_request(const std::shared_ptr<Shared>& shared);

}  // namespace ombrel

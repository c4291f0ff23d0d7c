// The close handshake: a request to close the main window is held back and
// handed to the page, which may ask the artist to save first. A page that
// does not answer in time does not keep the window open.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "app/shared.h"

namespace ombrel {

// Called when the user asks to close the main window. Returns true when the
// window may close now; otherwise queues a "close-request" event and starts
// its grace timer, which closes the window unless the page acknowledged that
// very request (its event id) in time.
bool handle_close_request(const std::shared_ptr<Shared>& shared);

// The page answers the close request with event id `id` and every one
// before it; without an id, every close request made so far.
void acknowledge_close(Shared& shared, std::optional<std::uint64_t> id);

}  // namespace ombrel

// The close handshake: a request to close the main window is held back and
// handed to the page, which may ask the artist to save first. A page that
// never loaded does not keep the window open; a loaded page that is slow to
// answer (busy saving) is waited for while the artist decides.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "app/shared.h"

namespace ombrel {

// Called when the user asks to close the main window. Returns true when the
// window may close now; otherwise queues a "close-request" event and starts
// its grace timer. When that very request (its event id) is still
// unanswered at the end of the grace time, the window closes when no page
// ever asked for events; otherwise the artist is asked whether to wait or
// close without saving, and the page is waited for meanwhile.
bool handle_close_request(const std::shared_ptr<Shared>& shared);

// The page answers the close request with event id `id` and every one
// before it; without an id, every close request made so far.
void acknowledge_close(Shared& shared, std::optional<std::uint64_t> id);

}  // namespace ombrel

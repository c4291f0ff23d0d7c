// The desktop event queue: events pushed by the host (a project file to open,
// a close request) and fetched by the page's long poll.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/shared.h"

namespace ombrel {

// Adds an event with the next id, dropping events that have grown too old,
// and wakes every waiting poll. Returns the id.
std::uint64_t push_event(Shared& shared, nlohmann::json event);

// Events newer than `after`, each with its "id"; waits up to `wait` for one.
nlohmann::json wait_for_events(Shared& shared, std::uint64_t after, std::chrono::milliseconds wait);

// Announces a project file to the page as an open-file event and allows the
// page to read it. Returns false when the path cannot be made canonical.
bool announce_file(Shared& shared, const fs::path& file);

// The first argument after the program path that names an existing ".brv"
// file (extension compared without ASCII case); relative paths are resolved
// against `cwd`. Empty when there is none.
fs::path find_project_argument(const std::vector<std::string>& argv, const fs::path& cwd);

// A second launch of the program: brings the main window forward and
// announces the first project file among its arguments. A relative path is
// resolved against the second copy's own working folder `cwd`, where the
// person typed it.
void handle_second_launch(Shared& shared, const std::vector<std::string>& argv, const fs::path& cwd);

}  // namespace ombrel

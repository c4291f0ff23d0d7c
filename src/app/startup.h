// Start-up steps that need no window: where things live, the shared record
// and the server's port search.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shared.h"

namespace ombrel {

struct Folders {
  fs::path app_data;
  fs::path settings_path;
  fs::path default_folder;
  fs::path assistant_folder;
};

// Resolves the app data folder (nullopt when it cannot be resolved), the
// settings file and the default projects folder.
std::optional<Folders> resolve_folders();

// Ports tried in order before any free port: 18460 to 18469.
std::vector<std::uint16_t> preferred_ports();

// Removes temporary files that writes of an earlier run left behind (an hour
// old or more) from the projects folder, its backups and its exports.
void remove_stale_temporaries_in(const fs::path& projects_folder);

// Builds the shared record from the folders and the settings file.
std::shared_ptr<Shared> make_shared_state(const Folders& folders, std::uint16_t port,
                                          std::shared_ptr<platform::Desktop> desktop);

}  // namespace ombrel

/*
 * Start-up helpers. resolve_folders builds the folder layout from the platform's folders and fails
 * only when there is no roaming app-data folder. preferred_ports lists the ten ports from 18460 to
 * 18469. make_shared_state fills Shared from the folders and the bound port, and takes the
 * projects folder from the settings file.
 */
#include "app/startup.h"

#include "app/settings.h"
#include "server/storage.h"

namespace ombrel {

std::optional<Folders> resolve_folders() {
  const auto roaming = platform::roaming_app_data();
  if (!roaming) return std::nullopt;
  Folders f;
  f.app_data = *roaming / kAppId;
  f.settings_path = f.app_data / "settings.json";
  f.default_folder = platform::home_folder() / "Documents" / "Ombrel Projects";
  f.assistant_folder = platform::assistant_folder();
  return f;
}

std::vector<std::uint16_t> preferred_ports() {
  std::vector<std::uint16_t> ports;
  // The loop stops at 18469, well below the top of uint16_t, so it cannot wrap around.
  for (std::uint16_t p = 18460; p <= 18469; ++p) ports.push_back(p);
  return ports;
}

void remove_stale_temporaries_in(const fs::path& projects_folder) {
  // An hour keeps the temporary file of a save still running in another
  // copy of the program (a second account's, a slow disk) out of reach.
  const auto older_than = fs::file_time_type::clock::now() - std::chrono::hours(1);
  // The projects folder and its Backups and Exports subfolders are each cleaned the same way.
  for (const fs::path& folder : {projects_folder, projects_folder / "Backups", projects_folder / "Exports"}) {
    server::remove_stale_temporaries(folder, older_than);
  }
}

std::shared_ptr<Shared> make_shared_state(const Folders& folders, std::uint16_t port,
                                          std::shared_ptr<platform::Desktop> desktop) {
  auto shared = std::make_shared<Shared>();
  shared->app_data = folders.app_data;
  shared->settings_path = folders.settings_path;
  shared->default_folder = folders.default_folder;
  shared->assistant_folder = folders.assistant_folder;
  shared->port = port;
  shared->desktop = std::move(desktop);
  // A missing or unreadable settings file leaves the default folder as the projects folder.
  shared->set_projects_folder(read_projects_folder(folders.settings_path, folders.default_folder));
  return shared;
}

}  // namespace ombrel

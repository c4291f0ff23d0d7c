#include "app/startup.h"

#include "app/settings.h"

namespace ombrel {

std::optional<Folders> resolve_folders() {
  const auto roaming = platform::roaming_app_data();
  if (!roaming) return std::nullopt;
  Folders f;
  f.app_data = *roaming / kAppId;
  f.settings_path = f.app_data / "settings.json";
  f.default_folder = platform::home_folder() / "Documents" / "Ombrel Projects";
  f.temp_folder = platform::temp_folder();
  return f;
}

std::vector<std::uint16_t> preferred_ports() {
  std::vector<std::uint16_t> ports;
  for (std::uint16_t p = 18460; p <= 18469; ++p) ports.push_back(p);
  return ports;
}

std::shared_ptr<Shared> make_shared_state(const Folders& folders, std::uint16_t port,
                                          std::shared_ptr<platform::Desktop> desktop) {
  auto shared = std::make_shared<Shared>();
  shared->app_data = folders.app_data;
  shared->settings_path = folders.settings_path;
  shared->default_folder = folders.default_folder;
  shared->temp_folder = folders.temp_folder;
  shared->port = port;
  shared->desktop = std::move(desktop);
  shared->set_projects_folder(read_projects_folder(folders.settings_path, folders.default_folder));
  return shared;
}

}  // namespace ombrel

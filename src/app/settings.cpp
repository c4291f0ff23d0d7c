/*
 * Reads and writes the settings file that holds the projects folder, and strips the Windows
 * long-path prefix from paths.
 */
#include "app/settings.h"

#include <nlohmann/json.hpp>

#include "platform/platform.h"
#include "server/storage.h"
#include "util/text.h"

namespace ombrel {

fs::path read_projects_folder(const fs::path& settings_path, const fs::path& default_folder) {
  std::string text;
  // A non-zero result from read_file means the read failed.
  if (platform::read_file(settings_path, text)) return default_folder;
  // With exceptions turned off, text that is not JSON parses to a discarded value, which is not an
  // object.
  const auto value = nlohmann::json::parse(text, nullptr, false);
  if (!value.is_object()) return default_folder;
  const auto it = value.find("projectsFolder");
  if (it == value.end() || !it->is_string()) return default_folder;
  return util::path_from_text(it->get<std::string>());
}

std::error_code write_settings(const fs::path& settings_path, const fs::path& projects_folder) {
  const nlohmann::json value = {{"projectsFolder", util::path_text(projects_folder)}};
  return server::write_file_atomically(settings_path, value.dump(2));
}

fs::path strip_extended_prefix(const fs::path& path) {
  const std::string text = util::path_text(path);
  // "\\?\C:\Art" becomes "C:\Art", while "\\?\UNC\host\share" is kept whole.
  if (text.rfind("\\\\?\\", 0) == 0 && text.compare(4, 3, "UNC") != 0) {
    return util::path_from_text(text.substr(4));
  }
  return path;
}

}  // namespace ombrel

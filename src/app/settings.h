// The settings file: one JSON object whose only key is "projectsFolder".
#pragma once

#include <filesystem>
#include <system_error>

namespace ombrel {

namespace fs = std::filesystem;

// The projects folder stored in the settings file, taken as written; the
// default when the file is missing, unreadable, not JSON or has no text there.
fs::path read_projects_folder(const fs::path& settings_path, const fs::path& default_folder);

// Writes the settings file with the one key, pretty-printed.
std::error_code write_settings(const fs::path& settings_path, const fs::path& projects_folder);

// Drops the "\\?\" long-path prefix that canonical paths carry on Windows
// (but keeps "\\?\UNC\" paths as they are).
fs::path strip_extended_prefix(const fs::path& path);

}  // namespace ombrel

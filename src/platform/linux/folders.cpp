// Known folders on Linux, following the XDG base-directory conventions.
#include <cstdlib>
#include <fstream>

#include "platform/platform.h"

namespace ombrel::platform {
namespace {

// Unset and empty variables both give nullopt, so each caller falls through to its next choice.
std::optional<fs::path> env_path(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return fs::path(value);
}

}  // namespace

std::optional<fs::path> roaming_app_data() {
  // A relative XDG_CONFIG_HOME is ignored; with HOME also unset there is no app data folder, which
  // start-up reports as fatal.
  if (auto config = env_path("XDG_CONFIG_HOME"); config && config->is_absolute()) return config;
  if (auto home = env_path("HOME")) return *home / ".config";
  return std::nullopt;
}

fs::path home_folder() { return env_path("HOME").value_or(fs::path(".")); }

fs::path assistant_folder() {
  // Relative XDG values are skipped; with HOME unset this becomes "./.cache/ombrel-ai" under the
  // working folder.
  if (auto runtime = env_path("XDG_RUNTIME_DIR"); runtime && runtime->is_absolute()) return *runtime / "ombrel-ai";
  if (auto cache = env_path("XDG_CACHE_HOME"); cache && cache->is_absolute()) return *cache / "ombrel-ai";
  return home_folder() / ".cache" / "ombrel-ai";
}

fs::path runtime_folder(const fs::path& app_data_fallback) {
  if (auto runtime = env_path("XDG_RUNTIME_DIR"); runtime && runtime->is_absolute()) return *runtime;
  return app_data_fallback;
}

fs::path download_folder() {
  if (auto dir = env_path("XDG_DOWNLOAD_DIR")) return *dir;
  // The user-dirs file names the download folder as "$HOME/…".
  const fs::path home = home_folder();
  const fs::path config = roaming_app_data().value_or(home / ".config");
  std::ifstream in(config / "user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_DOWNLOAD_DIR=\"";
    // Only a whole `XDG_DOWNLOAD_DIR="…"` line counts; the prefix test runs first, so an empty
    // line never reaches `back()`.
    if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    // "$HOME/Downloads" leaves "/Downloads", and relative_path drops the leading slash so the join
    // stays under home rather than replacing it.
    if (value.rfind("$HOME", 0) == 0) return home / fs::path(value.substr(5)).relative_path();
    if (!value.empty() && value[0] == '/') return fs::path(value);
  }
  // Reached when the file is missing or holds no usable line.
  return home / "Downloads";
}

}  // namespace ombrel::platform

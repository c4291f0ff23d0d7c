// Where Claude Code lives on Linux: the override variable, the copies its
// official installers make under the home folder, then "claude" on PATH.
#include <unistd.h>

#include <cstdlib>

#include "platform/platform.h"

namespace ombrel::platform {

ClaudePlaces claude_places() {
  ClaudePlaces places;
  if (const char* exe = std::getenv("OMBREL_CLAUDE_EXE"); exe && *exe) places.override_path = exe;
  const fs::path home = home_folder();
  places.installed = {home / ".claude" / "local" / "claude", home / ".local" / "bin" / "claude"};
  const char* path = std::getenv("PATH");  // without one, no folder is searched
  places.search_path = split_search_path(path ? path : "");
  places.search_names = {"claude"};
  return places;
}

bool is_program_file(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace ombrel::platform

// Finding Claude Code: the override variable, the installed copies, the
// newest versioned copy, then the executable search path.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace ombrel::server {

namespace fs = std::filesystem;

// A version folder name read as numbers: split at ".", each piece an
// unsigned decimal (a piece that does not parse counts as 0).
std::vector<unsigned long long> parse_version(const std::string& name);

// Orders versions number by number; with equal common numbers the longer
// one is greater.
bool version_less(const std::vector<unsigned long long>& a, const std::vector<unsigned long long>& b);

// The newest ROOT/*/claude-code/VERSION/EXE that exists: highest version,
// then latest modification time. Empty when there is none; folders that
// cannot be read are skipped.
fs::path newest_versioned_copy(const fs::path& root, const std::string& exe);

// The first hit of the search over `places` as an absolute path; empty when
// Claude Code is not found.
fs::path locate_claude(const platform::ClaudePlaces& places);

// The search over this platform's places.
inline fs::path locate_claude() { return locate_claude(platform::claude_places()); }

}  // namespace ombrel::server

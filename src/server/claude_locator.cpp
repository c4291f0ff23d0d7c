/*
 * Finds the assistant's program by trying places in a fixed order. It checks an override path,
 * then installed paths, then the newest copy under each versioned root, then each search folder
 * with each candidate name. Versions are compared as vectors of numbers from parse_version, with
 * modification time breaking ties. locate_claude() returns the first hit, made absolute when that
 * succeeds.
 */
#include "server/claude_locator.h"

#include <algorithm>
#include <charconv>
#include <chrono>

namespace ombrel::server {

std::vector<unsigned long long> parse_version(const std::string& name) {
  std::vector<unsigned long long> numbers;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = name.find('.', start);
    // A piece runs to the next dot or to the end. An empty name, or one like "1..2", yields empty
    // pieces that count as 0.
    const std::string piece = name.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    unsigned long long value = 0;
    const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // Partly numeric pieces and overflowing ones also become 0; for example "1.2.3b" gives {1, 2,
    // 0}.
    if (ec != std::errc() || end != piece.data() + piece.size()) value = 0;
    numbers.push_back(value);
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return numbers;
}

bool version_less(const std::vector<unsigned long long>& a, const std::vector<unsigned long long>& b) {
  // For example {1,2} < {1,2,0} < {1,10}, since pieces compare as numbers, not as text.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

fs::path newest_versioned_copy(const fs::path& root, const std::string& exe) {
  struct Candidate {
    std::vector<unsigned long long> version;
    fs::file_time_type modified;
    fs::path path;
  };
  std::vector<Candidate> candidates;
  std::error_code ec;
  // A root that cannot be listed, or an error while listing it, stops the outer loop with the
  // candidates found so far.
  for (fs::directory_iterator outer(root, ec), end; !ec && outer != end; outer.increment(ec)) {
    std::error_code inner_ec;
    for (fs::directory_iterator inner(outer->path() / "claude-code", inner_ec), inner_end;
         !inner_ec && inner != inner_end; inner.increment(inner_ec)) {
      const fs::path candidate = inner->path() / exe;
      std::error_code exists_ec;
      // A path whose existence cannot be checked counts as absent.
      if (!fs::exists(candidate, exists_ec)) continue;
      std::error_code time_ec;
      fs::file_time_type modified = fs::last_write_time(candidate, time_ec);
      // A time that cannot be read counts as the start of 1970.
      if (time_ec) modified = fs::file_time_type::clock::from_sys(std::chrono::system_clock::time_point{});
      candidates.push_back({parse_version(inner->path().filename().string()), modified, candidate});
    }
  }
  if (candidates.empty()) return {};
  // max_element returns the first of equal elements, so a full tie goes to the candidate listed
  // first.
  return std::max_element(candidates.begin(), candidates.end(),
                          [](const Candidate& a, const Candidate& b) {
                            if (version_less(a.version, b.version)) return true;
                            if (version_less(b.version, a.version)) return false;
                            return a.modified < b.modified;
                          })
      ->path;
}

namespace {

fs::path search(const platform::ClaudePlaces& places) {
  if (places.override_path) {
    const fs::path p(*places.override_path);
    // An override that is not a program file falls through to the other places.
    if (platform::is_program_file(p)) return p;
  }
  for (const auto& p : places.installed) {
    if (platform::is_program_file(p)) return p;
  }
  for (const auto& root : places.versioned_roots) {
    // Each root is searched in full before the next one, so a newer version under a later root is
    // never compared with an earlier hit.
    if (fs::path p = newest_versioned_copy(root, places.versioned_exe); !p.empty()) return p;
  }
  for (const auto& folder : places.search_path) {
    for (const auto& name : places.search_names) {
      if (const fs::path p = folder / name; platform::is_program_file(p)) return p;
    }
  }
  return {};
}

}  // namespace

fs::path locate_claude(const platform::ClaudePlaces& places) {
  // A relative hit (from the override or a relative PATH entry) is made
  // absolute now: the run starts it from inside its work folder.
  const fs::path found = search(places);
  std::error_code ec;
  // If absolute() fails, the path is returned as found.
  const fs::path absolute = found.empty() ? found : fs::absolute(found, ec);
  return ec ? found : absolute;
}

}  // namespace ombrel::server

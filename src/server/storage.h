// Project files on disk: whole-file writes that survive a power cut, the
// gallery's peek at a project's head, and which backups to keep.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/platform.h"

namespace ombrel::server {

namespace fs = std::filesystem;

inline constexpr std::size_t kHeadBytes = 409600;
// What the gallery reads of a head first: the page writes the thumbnail,
// width and height before the layers, so these bytes nearly always decide
// what the whole head would give.
inline constexpr std::size_t kHeadFirstLook = 131072;
inline constexpr std::size_t kBackupsKept = 5;

// Temporary files of whole-file writes: the target's file name, a dot, 16
// random hexadecimal digits and ".tmp".
inline constexpr std::size_t kTemporaryRandomDigits = 16;
inline constexpr const char* kTemporarySuffix = ".tmp";
std::string temporary_file_name(const std::string& target_name, const std::string& random);
bool is_temporary_file_name(std::string_view name);

// Writes `data` to a new temporary file of its own beside `target`, syncs
// it, renames it over `target` and syncs the folder: a crash leaves either
// the old or the new file, and two writers never share a temporary file.
std::error_code write_file_atomically(const fs::path& target, std::string_view data);

// The same write fed in pieces, for data that arrives over time: the disk
// works while the rest comes. Until commit() the target is untouched, and a
// replacement never committed (a failure, data cut short or refused) takes
// its temporary file with it.
class FileReplacement {
 public:
  // `around_cache` for large files: see platform::NewFile.
  explicit FileReplacement(fs::path target, bool around_cache = false);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Creates the temporary file.
  std::error_code open();
  // Appends `data`, and has the system start putting it on the disk.
  std::error_code write(std::string_view data);
  // Waits until everything written is on the disk; may run on another
  // thread (while the caller checks the data) once the writes are done.
  std::error_code sync();
  // Syncs unless sync() succeeded, renames over the target and syncs the
  // folder.
  std::error_code commit();

 private:
  fs::path target_;
  fs::path temp_;  // empty until open() made it
  platform::NewFile file_;
  bool around_cache_;
  bool synced_ = false;
  bool committed_ = false;
};
// The same for a copy of the file `source`, made without reading it into the
// program: `target` may become a second name of the same file, so `source`
// must be a file that is only ever replaced whole, never written in place.
std::error_code copy_file_atomically(const fs::path& source, const fs::path& target);

// Removes this program's temporary files last written before `older_than`
// from `folder` (what a crash during a write leaves behind).
void remove_stale_temporaries(const fs::path& folder, fs::file_time_type older_than);

// What the gallery reads from the beginning of a project file.
struct ProjectHead {
  std::optional<std::string> thumb;
  std::uint64_t width = 0;
  std::uint64_t height = 0;
};
ProjectHead scan_head(std::string_view head);
// True when scan_head gives the same for every head that begins with
// `start` as for `start` itself.
bool head_decided(std::string_view start);

// The project path for a name: folder / (clean name + ".brv").
fs::path project_path(const fs::path& folder, std::string_view name);

// The file name a project gets in the trash at `millis` since 1970.
std::string trash_file_name(const std::string& stem, std::int64_t millis);

// The gallery list of a projects folder, newest first.
nlohmann::json list_projects(const fs::path& folder, std::error_code& ec);

// The file name of a backup of `clean` made at `stamp` (YYYYMMDDHHMM).
std::string backup_file_name(const std::string& clean, const std::string& stamp);
// Of the file names in a backup folder, those to delete so that only the
// newest `kBackupsKept` backups of `clean` stay. Backups of other projects
// (also "Cat 2" when the project is "Cat") are never chosen.
std::vector<std::string> backups_to_remove(const std::string& clean, std::vector<std::string> names);

// Milliseconds since 1970 of a file time; 0 before 1970.
std::int64_t file_time_millis(fs::file_time_type t);

}  // namespace ombrel::server

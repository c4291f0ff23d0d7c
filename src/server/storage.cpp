#include "server/storage.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <system_error>
#include <thread>

#include "platform/platform.h"
#include "util/random_text.h"
#include "util/text.h"

namespace ombrel::server {
namespace {

constexpr std::string_view kThumbKey = "\"thumb\":\"data:image/";
constexpr std::size_t kThumbValueOffset = 9;  // just after the opening quote of the value
constexpr std::string_view kWidthKey = "\"width\":";
constexpr std::string_view kHeightKey = "\"height\":";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The digits right after `key`; 0 when there are none or they do not fit.
std::uint64_t number_after_key(std::string_view head, std::string_view key) {
  const std::size_t at = head.find(key);
  if (at == std::string_view::npos) return 0;
  std::uint64_t value = 0;
  for (std::size_t i = at + key.size(); i < head.size() && is_digit(head[i]); ++i) {
    const auto digit = static_cast<std::uint64_t>(head[i] - '0');
    if (value > (UINT64_MAX - digit) / 10) return 0;
    value = value * 10 + digit;
  }
  return value;
}

// True when `key` occurs in `start` and its digits end before `start` does.
bool number_decided(std::string_view start, std::string_view key) {
  const std::size_t at = start.find(key);
  if (at == std::string_view::npos) return false;
  std::size_t i = at + key.size();
  while (i < start.size() && is_digit(start[i])) ++i;
  return i < start.size();
}

bool is_backup_of(const std::string& clean, const std::string& name) {
  const std::size_t want = clean.size() + 1 + 12 + 4;
  if (name.size() != want || name.compare(0, clean.size(), clean) != 0 || name[clean.size()] != ' ') return false;
  if (name.compare(name.size() - 4, 4, ".brv") != 0) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(clean.size() + 1), name.end() - 4,
                     [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string temporary_file_name(const std::string& target_name, const std::string& random) {
  return target_name + "." + random + kTemporarySuffix;
}

bool is_temporary_file_name(std::string_view name) {
  constexpr std::size_t tail = 1 + kTemporaryRandomDigits + std::string_view(kTemporarySuffix).size();
  if (name.size() <= tail || !name.ends_with(kTemporarySuffix)) return false;
  const std::string_view random = name.substr(name.size() - tail + 1, kTemporaryRandomDigits);
  return name[name.size() - tail] == '.' &&
         random.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

namespace {

// Drops `held` on a thread of its own; here when no thread can be made.
void release_in_background(std::shared_ptr<void> held) {
  if (!held) return;
  try {
    std::thread([held = std::move(held)]() mutable { held.reset(); }).detach();
  } catch (const std::system_error&) {
    held.reset();
  }
}

// Creates a new temporary file beside `target` with `create`, trying
// another name in the rare case one is taken. The temporary file is private
// to this write and never reached through a link someone planted: its name
// cannot be guessed and `create` must make it exclusively without following
// symbolic links. On failure nothing of this write is left behind.
std::error_code create_temporary(const fs::path& target, fs::path& temp,
                                 const std::function<std::error_code(const fs::path& temp)>& create) {
  std::error_code ec;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::string random = util::random_hex(kTemporaryRandomDigits / 2, ec);
    if (ec) return ec;
    temp = target.parent_path() / util::path_from_text(temporary_file_name(util::path_text(target.filename()), random));
    ec = create(temp);
    if (ec != std::errc::file_exists) break;
  }
  if (ec) {
    // A file this write did not create (another writer's, or a planted
    // link) is left alone.
    std::error_code ignored;
    if (ec != std::errc::file_exists && ec != std::errc::too_many_symbolic_link_levels) fs::remove(temp, ignored);
    temp.clear();
  }
  return ec;
}

// Renames the finished temporary file over `target` and syncs the folder.
std::error_code install(const fs::path& temp, const fs::path& target) {
  // The file replaced is let go only after the answer's path, on a thread
  // of its own: the system frees its blocks when the last hold goes.
  std::shared_ptr<void> replaced = platform::hold_file(target);
  std::error_code ec;
  fs::rename(temp, target, ec);
  // Also after a rename: onto another name of the same file it does nothing.
  std::error_code ignored;
  fs::remove(temp, ignored);
  if (!ec) ec = platform::sync_folder(target.parent_path());
  release_in_background(std::move(replaced));
  return ec;
}

}  // namespace

FileReplacement::FileReplacement(fs::path target, bool around_cache)
    : target_(std::move(target)), around_cache_(around_cache) {}

FileReplacement::~FileReplacement() {
  if (temp_.empty() || committed_) return;
  file_.close();
  std::error_code ignored;
  fs::remove(temp_, ignored);
}

std::error_code FileReplacement::open() {
  return create_temporary(target_, temp_, [this](const fs::path& temp) { return file_.create(temp, 0644, around_cache_); });
}

std::error_code FileReplacement::write(std::string_view data) {
  if (auto ec = file_.write(data)) return ec;
  file_.start_writeback();
  return {};
}

std::error_code FileReplacement::sync() {
  const std::error_code ec = file_.sync();
  synced_ = !ec;
  return ec;
}

std::error_code FileReplacement::commit() {
  if (!synced_) {
    if (auto ec = sync()) return ec;
  }
  if (auto ec = file_.close()) return ec;
  // From here the temporary file is either renamed or removed by install().
  committed_ = true;
  return install(temp_, target_);
}

std::error_code write_file_atomically(const fs::path& target, std::string_view data) {
  FileReplacement replacement(target);
  if (auto ec = replacement.open()) return ec;
  if (auto ec = replacement.write(data)) return ec;
  return replacement.commit();
}

std::error_code copy_file_atomically(const fs::path& source, const fs::path& target) {
  fs::path temp;
  if (auto ec = create_temporary(target, temp,
                                 [&source](const fs::path& temp) { return platform::link_or_copy_file(source, temp); })) {
    return ec;
  }
  return install(temp, target);
}

void remove_stale_temporaries(const fs::path& folder, fs::file_time_type older_than) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e;
    if (!is_temporary_file_name(util::path_text(it->path().filename())) || !it->is_regular_file(e)) continue;
    if (const auto t = it->last_write_time(e); !e && t < older_than) fs::remove(it->path(), e);
  }
}

ProjectHead scan_head(std::string_view head) {
  ProjectHead out;
  const std::size_t at = head.find(kThumbKey);
  if (at != std::string_view::npos) {
    const std::size_t start = at + kThumbValueOffset;
    const std::size_t end = head.find('"', start);
    // Invalid UTF-8 never swallows ASCII, so the search can run on the raw
    // bytes and only the value found needs repairing.
    if (end != std::string_view::npos) out.thumb = util::to_valid_utf8(head.substr(start, end - start));
  }
  out.width = number_after_key(head, kWidthKey);
  out.height = number_after_key(head, kHeightKey);
  return out;
}

bool head_decided(std::string_view start) {
  // A first occurrence found in the start is the first in any longer head.
  const std::size_t at = start.find(kThumbKey);
  if (at == std::string_view::npos || start.find('"', at + kThumbValueOffset) == std::string_view::npos) return false;
  return number_decided(start, kWidthKey) && number_decided(start, kHeightKey);
}

fs::path project_path(const fs::path& folder, std::string_view name) {
  return folder / util::path_from_text(util::clean_name(name) + ".brv");
}

std::string trash_file_name(const std::string& stem, std::int64_t millis) {
  return stem + "-" + std::to_string(millis) + ".brv";
}

std::int64_t file_time_millis(fs::file_time_type t) {
  const auto sys = std::chrono::file_clock::to_sys(t);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sys.time_since_epoch()).count();
  return ms < 0 ? 0 : ms;
}

nlohmann::json list_projects(const fs::path& folder, std::error_code& ec) {
  nlohmann::json list = nlohmann::json::array();
  fs::create_directories(folder, ec);
  if (ec) return list;
  fs::directory_iterator it(folder, ec);
  if (ec) return list;
  struct Entry {
    std::int64_t modified;
    nlohmann::json value;
  };
  std::vector<Entry> entries;
  std::string head;  // one buffer for every head
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::path path = it->path();
    std::error_code e;
    if (util::ascii_lower(util::path_text(path.extension())) != ".brv" || !it->is_regular_file(e)) continue;
    const auto mtime = fs::last_write_time(path, e);
    const std::int64_t modified = e ? 0 : file_time_millis(mtime);
    const auto size = fs::file_size(path, e);
    // An unreadable file has an empty head. Most heads are decided by
    // their first bytes; the rest of a head is read only when it is not.
    if (!platform::read_file(path, head, kHeadFirstLook) && head.size() == kHeadFirstLook && !head_decided(head)) {
      platform::read_file(path, head, kHeadBytes);
    }
    ProjectHead found = scan_head(head);
    entries.push_back({modified,
                       {{"name", util::path_text(path.stem())},
                        {"modified", modified},
                        {"size", e ? 0 : size},
                        {"thumb", found.thumb ? nlohmann::json(std::move(*found.thumb)) : nlohmann::json(nullptr)},
                        {"width", found.width},
                        {"height", found.height}}});
  }
  ec.clear();
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.modified > b.modified; });
  for (auto& e : entries) list.push_back(std::move(e.value));
  return list;
}

std::string backup_file_name(const std::string& clean, const std::string& stamp) {
  return clean + " " + stamp + ".brv";
}

std::vector<std::string> backups_to_remove(const std::string& clean, std::vector<std::string> names) {
  std::vector<std::string> mine;
  for (auto& n : names) {
    if (is_backup_of(clean, n)) mine.push_back(std::move(n));
  }
  std::sort(mine.begin(), mine.end());
  if (mine.size() <= kBackupsKept) return {};
  mine.resize(mine.size() - kBackupsKept);
  return mine;
}

}  // namespace ombrel::server

#include "server/storage.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <random>

#include "platform/platform.h"
#include "util/text.h"

namespace ombrel::server {
namespace {

std::string unique_suffix() {
  static std::atomic<std::uint64_t> counter{0};
  static const std::uint64_t seed = std::random_device{}();
  char buf[40];
  std::snprintf(buf, sizeof buf, "%08llx%04llx", static_cast<unsigned long long>(seed & 0xFFFFFFFF),
                static_cast<unsigned long long>(counter.fetch_add(1) & 0xFFFF));
  return buf;
}

std::string read_head(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string head(kHeadBytes, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  return head;
}

std::uint64_t number_after_key(std::string_view head, std::string_view key) {
  const std::size_t at = head.find(key);
  if (at == std::string_view::npos) return 0;
  std::uint64_t value = 0;
  for (std::size_t i = at + key.size(); i < head.size() && head[i] >= '0' && head[i] <= '9'; ++i) {
    value = value * 10 + static_cast<std::uint64_t>(head[i] - '0');
  }
  return value;
}

bool is_backup_of(const std::string& clean, const std::string& name) {
  const std::size_t want = clean.size() + 1 + 12 + 4;
  if (name.size() != want || name.compare(0, clean.size(), clean) != 0 || name[clean.size()] != ' ') return false;
  if (name.compare(name.size() - 4, 4, ".brv") != 0) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(clean.size() + 1), name.end() - 4,
                     [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::error_code write_file_atomically(const fs::path& target, std::string_view data) {
  const fs::path temp = target.parent_path() /
      util::path_from_text(util::path_text(target.stem()) + "." + unique_suffix() +
                           util::path_text(target.extension()) + ".tmp");
  if (auto ec = platform::write_file_synced(temp, data)) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    return ec;
  }
  std::error_code ec;
  fs::rename(temp, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    return ec;
  }
  return platform::sync_folder(target.parent_path());
}

ProjectHead scan_head(std::string_view head) {
  ProjectHead out;
  constexpr std::string_view thumb_key = "\"thumb\":\"data:image/";
  const std::size_t at = head.find(thumb_key);
  if (at != std::string_view::npos) {
    const std::size_t start = at + 9;  // just after the opening quote of the value
    const std::size_t end = head.find('"', start);
    // Invalid UTF-8 never swallows ASCII, so the search can run on the raw
    // bytes and only the value found needs repairing.
    if (end != std::string_view::npos) out.thumb = util::to_valid_utf8(head.substr(start, end - start));
  }
  out.width = number_after_key(head, "\"width\":");
  out.height = number_after_key(head, "\"height\":");
  return out;
}

fs::path project_path(const fs::path& folder, std::string_view name) {
  return folder / util::path_from_text(util::clean_name(name) + ".brv");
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
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::path path = it->path();
    std::error_code e;
    if (util::ascii_lower(util::path_text(path.extension())) != ".brv" || !it->is_regular_file(e)) continue;
    const auto mtime = fs::last_write_time(path, e);
    const std::int64_t modified = e ? 0 : file_time_millis(mtime);
    const auto size = fs::file_size(path, e);
    const ProjectHead head = scan_head(read_head(path));
    entries.push_back({modified,
                       {{"name", util::path_text(path.stem())},
                        {"modified", modified},
                        {"size", e ? 0 : size},
                        {"thumb", head.thumb ? nlohmann::json(*head.thumb) : nlohmann::json(nullptr)},
                        {"width", head.width},
                        {"height", head.height}}});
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

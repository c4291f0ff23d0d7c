// Where a download from the page is saved: the user's download folder, under
// the name the page suggested, never over an existing file.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/unique_fd.h"
#include "platform/platform.h"

namespace ombrel::platform {

std::optional<fs::path> reserve_download_file(const fs::path& folder, const std::string& suggested,
                                              std::error_code& ec) {
  ec.clear();
  std::string name = fs::path(suggested).filename().string();
  if (name.empty() || name == "." || name == "..") name = "download";
  const fs::path plain(name);
  const std::string stem = plain.stem().string();
  const std::string extension = plain.extension().string();
  fs::create_directories(folder, ec);
  ec.clear();
  for (int n = 0; n < 10000; ++n) {
    const fs::path candidate = folder / (n == 0 ? name : stem + " (" + std::to_string(n) + ")" + extension);
    UniqueFd fd(::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (fd) return candidate;
    if (errno != EEXIST) {
      ec = {errno, std::generic_category()};
      return std::nullopt;
    }
  }
  ec = std::make_error_code(std::errc::file_exists);
  return std::nullopt;
}

}  // namespace ombrel::platform

// Whole-file reads and durable writes on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/linux/last_error.h"
#include "platform/linux/unique_fd.h"
#include "platform/platform.h"

namespace ombrel::platform {
namespace {

// Why an existing folder is not used as a private one.
enum class Refusal { symbolic_link = 1, other_owner };

const std::error_category& refusal_category() {
  static const struct : std::error_category {
    const char* name() const noexcept override { return "private folder"; }
    std::string message(int code) const override {
      return code == static_cast<int>(Refusal::symbolic_link)
                 ? "Not a private folder: it is a symbolic link or not a folder"
                 : "Not a private folder: it belongs to another account";
    }
  } category;
  return category;
}

std::error_code refused(Refusal why) { return {static_cast<int>(why), refusal_category()}; }

std::error_code write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace

std::error_code read_file(const fs::path& path, std::string& out, std::size_t limit) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) {
    out.clear();
    return last_error();
  }
  const auto read_some = [&fd](char* into, std::size_t size) {
    ssize_t n;
    do n = ::read(fd.get(), into, size);
    while (n < 0 && errno == EINTR);
    return n;
  };
  struct stat st {};
  std::size_t expected = 0;
  if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode)) expected = std::min(limit, static_cast<std::size_t>(st.st_size));
  // Read straight into the result: a project is read once, not copied again.
  // A buffer used again (the gallery reads many heads) is only cut to size,
  // neither zeroed nor given fresh memory.
  if (out.capacity() < expected) {
    out.clear();
    reserve_large(out, expected);
  }
  out.resize(expected);
  std::size_t filled = 0;
  while (filled < limit) {
    ssize_t n;
    if (filled < out.size()) {
      n = read_some(out.data() + filled, out.size() - filled);
    } else {
      // Past the size the file had (it grew, or has no size): read on in pieces.
      char piece[65536];
      n = read_some(piece, std::min(sizeof piece, limit - filled));
      if (n > 0) out.append(piece, static_cast<std::size_t>(n));
    }
    if (n < 0) {
      const std::error_code ec = last_error();  // a folder gives "Is a directory"
      out.clear();
      return ec;
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  out.resize(filled);
  return {};
}

NewFile::~NewFile() { UniqueFd(static_cast<int>(handle_)).reset(); }

std::error_code NewFile::create(const fs::path& path, unsigned mode, bool around_cache) {
  UniqueFd(static_cast<int>(std::exchange(handle_, -1))).reset();
  written_ = writeback_from_ = 0;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) return last_error();
  handle_ = fd;
  // Asked for after the file exists: a file system that cannot write
  // around its cache refuses here, and the file is simply written through it.
  around_cache_ = around_cache && ::fcntl(fd, F_SETFL, O_DIRECT) == 0;
  return {};
}

namespace {
// The most a direct write copies into its aligned memory at a time.
constexpr std::size_t kStagingBytes = std::size_t{4} << 20;
}  // namespace

void NewFile::FreeAligned::operator()(char* memory) const { std::free(memory); }

std::error_code NewFile::write(std::string_view data) {
  const int fd = static_cast<int>(handle_);
  const auto through_cache = [&] {
    if (around_cache_) ::fcntl(fd, F_SETFL, 0);
    around_cache_ = false;
  };
  if (around_cache_ && (written_ % kDirectBlock != 0 || data.size() % kDirectBlock != 0)) through_cache();
  // Direct writes need memory aligned to the disk's blocks. Data that is
  // not (ordinary strings seldom are) is copied into aligned memory used
  // again and again, where the cache would take fresh memory for every block.
  const bool aligned = reinterpret_cast<std::uintptr_t>(data.data()) % kDirectBlock == 0;
  if (around_cache_ && !aligned && !staging_) {
    staging_.reset(static_cast<char*>(std::aligned_alloc(kDirectBlock, kStagingBytes)));
    if (!staging_) through_cache();
  }
  while (around_cache_ && !data.empty()) {
    const std::size_t n = aligned ? data.size() : std::min(data.size(), kStagingBytes);
    if (!aligned) std::memcpy(staging_.get(), data.data(), n);
    const ssize_t done = ::write(fd, aligned ? data.data() : staging_.get(), n);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0 && errno != EINVAL) return last_error();
    if (done <= 0 || static_cast<std::size_t>(done) % kDirectBlock != 0) {
      // A disk that wants other alignment, or a short write that left the
      // rest unaligned: the rest goes through the cache.
      through_cache();
      if (done <= 0) break;
    }
    data.remove_prefix(static_cast<std::size_t>(done));
    written_ += static_cast<std::uint64_t>(done);
  }
  if (auto ec = write_all(fd, data)) return ec;
  written_ += data.size();
  return {};
}

void NewFile::start_writeback() {
  if (handle_ < 0 || written_ == writeback_from_) return;
  // Only starts the writing: a failure shows again at the sync, which is
  // what reports it.
  ::sync_file_range(static_cast<int>(handle_), static_cast<off64_t>(writeback_from_),
                    static_cast<off64_t>(written_ - writeback_from_), SYNC_FILE_RANGE_WRITE);
  writeback_from_ = written_;
}

std::error_code NewFile::sync() {
  if (handle_ < 0) return std::make_error_code(std::errc::bad_file_descriptor);
  if (::fsync(static_cast<int>(handle_)) != 0) return last_error();
  return {};
}

std::error_code NewFile::close() {
  return UniqueFd(static_cast<int>(std::exchange(handle_, -1))).close();
}

std::error_code write_new_file_synced(const fs::path& path, std::string_view data, unsigned mode) {
  NewFile file;
  if (auto ec = file.create(path, mode)) return ec;
  if (auto ec = file.write(data)) return ec;
  if (auto ec = file.sync()) return ec;
  return file.close();
}

std::error_code make_private_folder(const fs::path& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    if (errno != ENOENT) return last_error();
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec) return ec;
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return last_error();
  }
  // Whatever is there now is checked through its own handle, so it cannot
  // be swapped between the check and the use of its mode.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) return errno == ELOOP || errno == ENOTDIR ? refused(Refusal::symbolic_link) : last_error();
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return last_error();
  if (st.st_uid != ::geteuid()) return refused(Refusal::other_owner);
  if ((st.st_mode & 077) != 0 && ::fchmod(fd.get(), 0700) != 0) return last_error();
  return {};
}

namespace {

// Copies all of `in` to `out`, in the kernel where it can.
std::error_code copy_contents(int in, int out) {
  bool kernel = true;
  std::vector<char> buffer;
  for (;;) {
    if (kernel) {
      const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, std::size_t{1} << 30, 0);
      if (n > 0) continue;
      if (n == 0) return {};
      if (errno == EINTR) continue;
      // Older kernels and some file systems cannot copy between these two.
      if (errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP && errno != EINVAL) return last_error();
      kernel = false;
      buffer.resize(std::size_t{1} << 20);
    }
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n == 0) return {};
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    if (auto ec = write_all(out, std::string_view(buffer.data(), static_cast<std::size_t>(n)))) return ec;
  }
}

}  // namespace

std::error_code link_or_copy_file(const fs::path& from, const fs::path& to) {
  if (::link(from.c_str(), to.c_str()) == 0) return {};
  // Only a file system without hard links here falls back to a copy.
  if (errno != EXDEV && errno != EPERM && errno != EMLINK && errno != EOPNOTSUPP && errno != ENOSYS) {
    return last_error();
  }
  UniqueFd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in) return last_error();
  UniqueFd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!out) return last_error();
  if (auto ec = copy_contents(in.get(), out.get())) return ec;
  if (::fsync(out.get()) != 0) return last_error();
  return out.close();
}

std::shared_ptr<void> hold_file(const fs::path& path) {
  // Never through a link, and never waiting on a pipe that stands there.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  return std::shared_ptr<void>(new UniqueFd(fd), [](void* held) { delete static_cast<UniqueFd*>(held); });
}

std::error_code sync_folder(const fs::path& folder) {
  UniqueFd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) return last_error();
  if (::fsync(fd.get()) != 0 && errno != EINVAL) return last_error();
  return {};
}

}  // namespace ombrel::platform

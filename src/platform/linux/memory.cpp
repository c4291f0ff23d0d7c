#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <utility>

#include "platform/platform.h"

namespace ombrel::platform {

namespace {
constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;  // the x86-64 and arm64 size
}  // namespace

void prefer_large_pages(void* data, std::size_t size) {
  // Only whole large pages inside the range can be given; the allocator's
  // own bookkeeping at either end stays in small pages.
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t last = (start + size) & ~(kLargePage - 1);
  if (last <= first) return;
  // Advice only: where the kernel keeps no large pages it is refused and the
  // buffer simply fills page by page as before.
  ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

void reserve_large(std::string& buffer, std::size_t size) {
  if (size <= buffer.capacity()) return;
  buffer.reserve(size);
  prefer_large_pages(buffer.data(), buffer.capacity());
}

LargeBlock::LargeBlock(std::size_t size) {
  if (size == 0) return;
  // A block of large pages is mapped with a large page's worth to spare, so
  // that it can start on a large-page boundary: only whole, aligned large
  // pages can be given. A smaller block stays in small pages (filling one
  // large page would cost more than it saves).
  const bool large = size >= kLargePage;
  const std::size_t mapped = large ? size + kLargePage : size;
  void* const base = mapped < size ? MAP_FAILED
                                   : ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base != MAP_FAILED) {
    base_ = base;
    mapped_ = mapped;
    const std::uintptr_t align = large ? kLargePage : 1;  // a mapping starts on a page anyway
    data_ = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(base) + align - 1) & ~(align - 1));
    size_ = size;
    // The tail past `size` gets large pages too, where whole ones fit.
    if (large) prefer_large_pages(data_, static_cast<std::size_t>(static_cast<char*>(base) + mapped - data_));
    return;
  }
  // No mapping to be had: ordinary memory, aligned for direct writes.
  const std::size_t rounded = (size + NewFile::kDirectBlock - 1) / NewFile::kDirectBlock * NewFile::kDirectBlock;
  data_ = rounded < size ? nullptr : static_cast<char*>(std::aligned_alloc(NewFile::kDirectBlock, rounded));
  if (data_) size_ = size;
}

LargeBlock::~LargeBlock() {
  if (base_) {
    ::munmap(base_, mapped_);
  } else {
    std::free(data_);
  }
}

LargeBlock::LargeBlock(LargeBlock&& other) noexcept
    : base_(std::exchange(other.base_, nullptr)),
      mapped_(std::exchange(other.mapped_, 0)),
      data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)) {}

LargeBlock& LargeBlock::operator=(LargeBlock&& other) noexcept {
  if (this != &other) {
    LargeBlock old(std::move(*this));
    base_ = std::exchange(other.base_, nullptr);
    mapped_ = std::exchange(other.mapped_, 0);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

}  // namespace ombrel::platform

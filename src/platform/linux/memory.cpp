#include <sys/mman.h>

#include <cstdint>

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

}  // namespace ombrel::platform

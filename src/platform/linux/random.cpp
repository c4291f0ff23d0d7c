// Random bytes from the kernel's random source, for keys and names that no
// one else may guess.
#include <sys/random.h>

#include <cerrno>

#include "platform/platform.h"

namespace ombrel::platform {

std::error_code random_bytes(void* data, std::size_t size) {
  auto* p = static_cast<unsigned char*>(data);
  while (size > 0) {
    const ssize_t n = ::getrandom(p, size, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return {errno, std::generic_category()};
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace ombrel::platform

/*
 * Hex-encodes bytes from platform::random_bytes, high digit first, so byte 0x3A gives "3a"; when
 * the source fails, ec carries the error and the result is empty.
 */
#include "util/random_text.h"

#include <vector>

#include "platform/platform.h"

namespace ombrel::util {

std::string random_hex(std::size_t bytes, std::error_code& ec) {
  std::vector<unsigned char> raw(bytes);
  ec = platform::random_bytes(raw.data(), raw.size());
  if (ec) return {};
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes * 2);
  for (const unsigned char b : raw) {
    text += kDigits[b >> 4];
    text += kDigits[b & 0x0F];
  }
  return text;
}

}  // namespace ombrel::util

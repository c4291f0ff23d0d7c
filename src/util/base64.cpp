#include "util/base64.h"

#include <array>
#include <cstdint>

namespace ombrel::util {
namespace {

constexpr int kInvalid = -1;

constexpr std::array<int, 256> make_table() {
  std::array<int, 256> t{};
  for (int& v : t) v = kInvalid;
  constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i) {
    t[static_cast<unsigned char>(alphabet[i])] = static_cast<int>(i);
  }
  return t;
}
constexpr std::array<int, 256> kTable = make_table();

std::string invalid_symbol(unsigned char byte, std::size_t offset) {
  return "Invalid symbol " + std::to_string(byte) + ", offset " + std::to_string(offset) + ".";
}

}  // namespace

bool base64_decode(std::string_view text, std::string& out, std::string& error) {
  out.clear();
  const std::size_t len = text.size();
  const auto byte_at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };

  if (len % 4 == 1) {
    // A stray trailing character (often white space) is the likelier fault.
    const unsigned char last = byte_at(len - 1);
    if (last != '=' && kTable[last] == kInvalid) {
      error = invalid_symbol(last, len - 1);
      return false;
    }
    error = "Invalid input length: " + std::to_string(len);
    return false;
  }

  // Every quad but the last holds four symbols; the last may carry padding.
  const std::size_t rem = len % 4;
  const std::size_t suffix_start = len == 0 ? 0 : (rem == 0 ? len - 4 : len - rem);
  out.reserve(len / 4 * 3);
  for (std::size_t q = 0; q < suffix_start; q += 4) {
    std::uint32_t acc = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const unsigned char b = byte_at(q + k);
      if (kTable[b] == kInvalid) {
        error = invalid_symbol(b, q + k);
        return false;
      }
      acc = (acc << 6) | static_cast<std::uint32_t>(kTable[b]);
    }
    out += static_cast<char>((acc >> 16) & 0xFF);
    out += static_cast<char>((acc >> 8) & 0xFF);
    out += static_cast<char>(acc & 0xFF);
  }

  std::uint32_t morsels[4] = {0, 0, 0, 0};
  std::size_t count = 0, padding = 0, first_pad = 0;
  unsigned char last_symbol = 0;
  for (std::size_t i = suffix_start; i < len; ++i) {
    const unsigned char b = byte_at(i);
    const std::size_t k = i - suffix_start;
    if (b == '=') {
      if (k % 4 < 2) {
        error = invalid_symbol(b, padding > 0 ? first_pad : i);
        return false;
      }
      if (padding == 0) first_pad = i;
      ++padding;
      continue;
    }
    if (padding > 0) {
      error = invalid_symbol('=', first_pad);
      return false;
    }
    if (kTable[b] == kInvalid) {
      error = invalid_symbol(b, i);
      return false;
    }
    last_symbol = b;
    morsels[count++] = static_cast<std::uint32_t>(kTable[b]);
  }
  if ((padding + count) % 4 != 0) {
    error = "Invalid padding";
    return false;
  }
  const std::uint32_t bits = (morsels[0] << 18) | (morsels[1] << 12) | (morsels[2] << 6) | morsels[3];
  const std::size_t bytes = count * 6 / 8;
  const std::uint32_t unused = bytes == 0 ? 0 : (0xFFFFFFu >> (bytes * 8));
  if ((bits & unused) != 0) {
    error = "Invalid last symbol " + std::to_string(last_symbol) + ", offset " +
            std::to_string(suffix_start + count - 1) + ".";
    return false;
  }
  for (std::size_t b = 0; b < bytes; ++b) out += static_cast<char>((bits >> (16 - 8 * b)) & 0xFF);
  return true;
}

}  // namespace ombrel::util

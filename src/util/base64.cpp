/*
 * Decodes base64 in two ways. base64_decode is strict: it checks each symbol, the padding and the
 * unused low bits of the last group, and names the first fault. base64_append_loose is built for
 * speed: per-place tables turn a group of four into its 24 bits with four lookups and ORs, and it
 * goes one symbol at a time only for the tail or a fault. Both read kBase64, which is built once
 * at compile time.
 */
#include "util/base64.h"

#include <array>
#include <cstdint>

namespace ombrel::util {
namespace {

// Lies above the 24 bits a group fills, so it survives the OR of a group's four table entries, and
// one test flags any character outside the alphabet.
constexpr std::uint32_t kNotBase64 = 1u << 24;
constexpr int kInvalid = -1;
constexpr std::string_view kBase64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// For each place in a group of four characters, the bits each character
// puts into the group's three bytes (kNotBase64 outside the alphabet), so a
// whole group decodes in one step; and each character's value (-1 outside).
struct Base64Tables {
  std::array<std::array<std::uint32_t, 256>, 4> at{};
  std::array<int, 256> value{};
};

constexpr Base64Tables make_base64_tables() {
  Base64Tables t;
  for (auto& place : t.at) place.fill(kNotBase64);
  t.value.fill(kInvalid);
  for (std::size_t v = 0; v < kBase64Alphabet.size(); ++v) {
    const auto c = static_cast<unsigned char>(kBase64Alphabet[v]);
    t.value[c] = static_cast<int>(v);
    for (std::size_t place = 0; place < 4; ++place) t.at[place][c] = static_cast<std::uint32_t>(v) << (18 - 6 * place);
  }
  return t;
}
constexpr Base64Tables kBase64 = make_base64_tables();

std::string invalid_symbol(unsigned char byte, std::size_t offset) {
  return "Invalid symbol " + std::to_string(byte) + ", offset " + std::to_string(offset) + ".";
}

}  // namespace

bool base64_decode(std::string_view text, std::string& out, std::string& error) {
  out.clear();
  const std::size_t len = text.size();
  const auto byte_at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };

  // One symbol holds only six bits, less than a byte, so a length one past a multiple of four can
  // never form whole padded groups.
  if (len % 4 == 1) {
    // A stray trailing character (often white space) is the likelier fault.
    const unsigned char last = byte_at(len - 1);
    if (last != '=' && kBase64.value[last] == kInvalid) {
      error = invalid_symbol(last, len - 1);
      return false;
    }
    error = "Invalid input length: " + std::to_string(len);
    return false;
  }

  // Every quad but the last holds four symbols; the last may carry padding.
  const std::size_t rem = len % 4;
  // The last group is left to the careful loop below. For a length of 8 or of 6 it starts at 4,
  // and for an empty text at 0, so nothing is read.
  const std::size_t suffix_start = len == 0 ? 0 : (rem == 0 ? len - 4 : len - rem);
  out.reserve(len / 4 * 3);
  for (std::size_t q = 0; q < suffix_start; q += 4) {
    std::uint32_t acc = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const unsigned char b = byte_at(q + k);
      if (kBase64.value[b] == kInvalid) {
        error = invalid_symbol(b, q + k);
        return false;
      }
      acc = (acc << 6) | static_cast<std::uint32_t>(kBase64.value[b]);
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
      // Padding may only fill the third and fourth places of the group.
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
    if (kBase64.value[b] == kInvalid) {
      error = invalid_symbol(b, i);
      return false;
    }
    last_symbol = b;
    morsels[count++] = static_cast<std::uint32_t>(kBase64.value[b]);
  }
  // The tail must hold exactly four characters, so an unpadded "QQ" is refused here. An empty text
  // passes with nothing decoded.
  if ((padding + count) % 4 != 0) {
    error = "Invalid padding";
    return false;
  }
  const std::uint32_t bits = (morsels[0] << 18) | (morsels[1] << 12) | (morsels[2] << 6) | morsels[3];
  const std::size_t bytes = count * 6 / 8;
  // The bits below the kept bytes must be zero. "QQ==" gives bits 0x410000, keeps one byte ('A')
  // and checks the low 16 bits. "QR==" gives 0x411000, leaves a 1 there and is refused.
  const std::uint32_t unused = bytes == 0 ? 0 : (0xFFFFFFu >> (bytes * 8));
  if ((bits & unused) != 0) {
    error = "Invalid last symbol " + std::to_string(last_symbol) + ", offset " +
            std::to_string(suffix_start + count - 1) + ".";
    return false;
  }
  for (std::size_t b = 0; b < bytes; ++b) out += static_cast<char>((bits >> (16 - 8 * b)) & 0xFF);
  return true;
}

bool base64_append_loose(std::string_view text, std::string& out) {
  const std::size_t start = out.size();
  // Three bytes per whole group plus three more covers any tail. The string is cut to what was
  // written, or back to its old size on failure.
  out.resize(start + text.size() / 4 * 3 + 3);
  auto* to = reinterpret_cast<unsigned char*>(out.data() + start);
  const auto* b = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  const std::size_t whole = n & ~std::size_t{3};
  const auto& [a0, a1, a2, a3] = kBase64.at;
  std::size_t i = 0, w = 0;
  for (; i < whole; i += 4) {
    const std::uint32_t v = a0[b[i]] | a1[b[i + 1]] | a2[b[i + 2]] | a3[b[i + 3]];
    // The failing group is then decoded again from its first symbol.
    if (v & kNotBase64) break;  // the padding, or a fault: one at a time below
    to[w] = static_cast<unsigned char>(v >> 16);
    to[w + 1] = static_cast<unsigned char>(v >> 8);
    to[w + 2] = static_cast<unsigned char>(v);
    w += 3;
  }
  std::uint32_t acc = 0;
  int k = 0, pad = 0;
  bool plain = true;
  for (; i < n && plain; ++i) {
    const int v = kBase64.value[b[i]];
    if (v < 0) {
      plain = b[i] == '=';
      pad += plain;
      continue;
    }
    if (pad) plain = false;
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    if (++k == 4) {
      to[w++] = static_cast<unsigned char>(acc >> 16);
      to[w++] = static_cast<unsigned char>(acc >> 8);
      to[w++] = static_cast<unsigned char>(acc);
      acc = 0;
      k = 0;
    }
  }
  // Refused cases are a stray character, a single leftover symbol, three or more '=', and padding
  // that does not complete the group, as in "QUJD=".
  if (!plain || k == 1 || pad > 2 || (pad && (k + pad) % 4 != 0)) {
    out.resize(start);
    return false;
  }
  // Leftover low bits are dropped unchecked. "QQ" gives acc 1040, and 1040 >> 4 is 65, 'A'.
  if (k == 2) to[w++] = static_cast<unsigned char>(acc >> 4);
  if (k == 3) {
    to[w++] = static_cast<unsigned char>(acc >> 10);
    to[w++] = static_cast<unsigned char>(acc >> 2);
  }
  out.resize(start + w);
  return true;
}

}  // namespace ombrel::util

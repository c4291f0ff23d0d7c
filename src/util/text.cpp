/*
 * Reads UTF-8 with decode_one, which to_valid_utf8 uses to repair text and code_points uses to
 * feed clean_name. clean_name then filters, trims and cuts the code points and re-encodes them
 * with append_utf8. percent_decode and path_text both end in to_valid_utf8, so their results carry
 * no invalid sequences, while percent_encode and ascii_lower work byte by byte.
 */
#include "util/text.h"

#include <cstdint>
#include <vector>

namespace ombrel::util {
namespace {

// Written by to_valid_utf8 in place of each invalid sequence.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Decodes one UTF-8 sequence at `i`; returns the code point and advances `i`,
// or returns -1 and advances past the maximal invalid subpart.
long decode_one(std::string_view s, std::size_t& i) {
  // Read as unsigned so comparisons with 0x80 and above hold whatever the signedness of char.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int need = 0;
  long cp = 0;
  // lo and hi bound only the first continuation byte; later ones reset to 80..BF.
  unsigned char lo = 0x80, hi = 0xBF;
  // C0, C1, F5..FF and lone continuation bytes take the else branch: one byte, one replacement.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    cp = b0 & 0x0F;
    // Narrowed second-byte ranges reject overlong forms after E0 and F0, surrogates after ED, and
    // values beyond U+10FFFF after F4.
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    ++i;
    return -1;
  }
  std::size_t k = i + 1;
  for (int n = 0; n < need; ++n, ++k) {
    // A sequence cut off by the end of the input consumes the rest of the input.
    if (k >= s.size()) {
      i = k;
      return -1;
    }
    const unsigned char b = byte(k);
    // The bad byte is left unread so it starts the next sequence: E0 80 gives two replacements,
    // one for E0 and one for the lone 80.
    if (b < lo || b > hi) {
      i = k;
      return -1;
    }
    lo = 0x80;
    hi = 0xBF;
    cp = (cp << 6) | (b & 0x3F);
  }
  i = k;
  return cp;
}

// Expects at most U+10FFFF, which code_points meets by giving decoded values or 0xFFFD.
void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::vector<std::uint32_t> code_points(std::string_view text) {
  std::vector<std::uint32_t> cps;
  for (std::size_t i = 0; i < text.size();) {
    const long cp = decode_one(text, i);
    cps.push_back(cp < 0 ? 0xFFFD : static_cast<std::uint32_t>(cp));
  }
  return cps;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_white_space(std::uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// The nine forbidden name characters plus the controls 00..1F and 7F..9F.
bool is_removed_from_names(std::uint32_t c) {
  switch (c) {
    case '<': case '>': case ':': case '"': case '/': case '\\': case '|': case '?': case '*':
      return true;
    default:
      return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
  }
}

}  // namespace

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    // Runs of ASCII (a whole base64 thumbnail) are copied in one piece.
    std::size_t ascii_end = i;
    while (ascii_end < bytes.size() && static_cast<unsigned char>(bytes[ascii_end]) < 0x80) ++ascii_end;
    out.append(bytes.substr(i, ascii_end - i));
    i = ascii_end;
    // Input that ends in ASCII finishes here, so decode_one never sees i equal to the size.
    if (i == bytes.size()) break;
    const std::size_t start = i;
    const long cp = decode_one(bytes, i);
    if (cp < 0) {
      out += kReplacement;
    } else {
      // Valid sequences are copied as their original bytes, not re-encoded.
      out.append(bytes.substr(start, i - start));
    }
  }
  return out;
}

std::string percent_decode(std::string_view text, bool plus_is_space) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Plus is handled per input character, so "a+b%2B" with plus_is_space gives "a b+".
    if (c == '+' && plus_is_space) {
      bytes += ' ';
    } else if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
               hex_value(text[i + 2]) >= 0) {
      bytes += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      bytes += c;
    }
  }
  // Escapes such as %FF can produce invalid UTF-8, which the repair replaces.
  return to_valid_utf8(bytes);
}

std::string percent_encode(std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  // Works on bytes: a two-byte UTF-8 letter becomes two %XX triples, and a space becomes %20.
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += kDigits[b >> 4];
      out += kDigits[b & 0x0F];
    }
  }
  return out;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string clean_name(std::string_view name) {
  std::vector<std::uint32_t> kept;
  for (const std::uint32_t c : code_points(name)) {
    if (!is_removed_from_names(c)) kept.push_back(c);
  }
  // Removal comes before trimming, so "< a >" becomes "a".
  std::size_t begin = 0, end = kept.size();
  while (begin < end && is_white_space(kept[begin])) ++begin;
  while (end > begin && is_white_space(kept[end - 1])) --end;
  // The 80 counts code points; the byte limit below may cut further.
  if (end - begin > 80) end = begin + 80;
  std::string out;
  for (std::size_t i = begin; i < end; ++i) {
    std::string one;
    append_utf8(one, kept[i]);
    // Stops before the first character that would pass kCleanNameMaxBytes, never mid-character: 80
    // four-byte characters keep 50, which is 200 bytes.
    if (out.size() + one.size() > kCleanNameMaxBytes) break;
    out += one;
  }
  // A name made only of removed characters or white space becomes "Untitled".
  return out.empty() ? std::string("Untitled") : out;
}

std::string path_text(const std::filesystem::path& path) {
  const std::u8string u8 = path.u8string();
  return to_valid_utf8(std::string_view(reinterpret_cast<const char*>(u8.data()), u8.size()));
}

std::filesystem::path path_from_text(std::string_view text) {
  // The bytes are taken as UTF-8 without checking.
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace ombrel::util

#include "util/json_check.h"

#include <cstring>
#include <vector>

namespace ombrel::util {
namespace {

class Checker {
 public:
  explicit Checker(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  bool run() {
    if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
    skip_ws();
    if (!value()) return false;
    skip_ws();
    return p_ == end_;
  }

 private:
  const char* p_;
  const char* end_;
  // What each open container expects next is kept on a stack rather than in
  // recursion, so deeply nested input cannot exhaust the call stack.
  std::vector<char> open_;

  void skip_ws() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
  }
  bool eat(char c) {
    if (p_ < end_ && *p_ == c) {
      ++p_;
      return true;
    }
    return false;
  }
  bool literal(const char* word) {
    const std::size_t n = std::strlen(word);
    if (static_cast<std::size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return false;
    p_ += n;
    return true;
  }
  static bool digit(char c) { return c >= '0' && c <= '9'; }

  bool number() {
    eat('-');
    if (p_ >= end_) return false;
    if (*p_ == '0') {
      ++p_;
    } else if (digit(*p_)) {
      while (p_ < end_ && digit(*p_)) ++p_;
    } else {
      return false;
    }
    if (eat('.')) {
      if (p_ >= end_ || !digit(*p_)) return false;
      while (p_ < end_ && digit(*p_)) ++p_;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      if (!eat('+')) eat('-');
      if (p_ >= end_ || !digit(*p_)) return false;
      while (p_ < end_ && digit(*p_)) ++p_;
    }
    return true;
  }

  int hex4() {
    if (end_ - p_ < 4) return -1;
    int v = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = p_[i];
      int d = -1;
      if (c >= '0' && c <= '9') d = c - '0';
      if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      if (d < 0) return -1;
      v = v * 16 + d;
    }
    p_ += 4;
    return v;
  }

  // A multi-byte UTF-8 sequence starting at p_.
  bool utf8() {
    const auto b = [&](int k) { return static_cast<unsigned char>(p_[k]); };
    const unsigned char b0 = b(0);
    int need = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      need = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      need = 2;
      if (b0 == 0xE0) lo = 0xA0;
      if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      need = 3;
      if (b0 == 0xF0) lo = 0x90;
      if (b0 == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    if (end_ - p_ <= need) return false;
    for (int k = 1; k <= need; ++k) {
      if (b(k) < lo || b(k) > hi) return false;
      lo = 0x80;
      hi = 0xBF;
    }
    p_ += need + 1;
    return true;
  }

  bool string() {
    ++p_;  // the opening quote
    for (;;) {
      // Skim plain printable ASCII eight bytes at a time.
      while (end_ - p_ >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p_, 8);
        const std::uint64_t high = w & 0x8080808080808080ULL;
        const std::uint64_t ctrl = (w - 0x2020202020202020ULL) & ~w & 0x8080808080808080ULL;
        const std::uint64_t x22 = w ^ 0x2222222222222222ULL, x5c = w ^ 0x5C5C5C5C5C5C5C5CULL;
        const std::uint64_t quote = (x22 - 0x0101010101010101ULL) & ~x22 & 0x8080808080808080ULL;
        const std::uint64_t slash = (x5c - 0x0101010101010101ULL) & ~x5c & 0x8080808080808080ULL;
        if (high | ctrl | quote | slash) break;
        p_ += 8;
      }
      if (p_ >= end_) return false;
      const unsigned char c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c < 0x20) return false;
      if (c == '\\') {
        ++p_;
        if (p_ >= end_) return false;
        const char e = *p_++;
        if (e == 'u') {
          const int u = hex4();
          if (u < 0) return false;
          if (u >= 0xD800 && u <= 0xDBFF) {
            if (!literal("\\u")) return false;
            const int low = hex4();
            if (low < 0xDC00 || low > 0xDFFF) return false;
          } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return false;
          }
        } else if (!std::strchr("\"\\/bfnrt", e) || e == '\0') {
          return false;
        }
      } else if (c >= 0x80) {
        if (!utf8()) return false;
      } else {
        ++p_;
      }
    }
  }

  // One value; containers are walked iteratively.
  bool value() {
    for (;;) {
      skip_ws();
      if (p_ >= end_) return false;
      const char c = *p_;
      bool opened = false;
      if (c == '{') {
        ++p_;
        skip_ws();
        if (eat('}')) {
        } else {
          open_.push_back('}');
          if (!member_key()) return false;
          opened = true;
        }
      } else if (c == '[') {
        ++p_;
        skip_ws();
        if (eat(']')) {
        } else {
          open_.push_back(']');
          opened = true;
        }
      } else if (c == '"') {
        if (!string()) return false;
      } else if (c == 't') {
        if (!literal("true")) return false;
      } else if (c == 'f') {
        if (!literal("false")) return false;
      } else if (c == 'n') {
        if (!literal("null")) return false;
      } else if (c == '-' || digit(c)) {
        if (!number()) return false;
      } else {
        return false;
      }
      if (opened) continue;  // parse the container's first value
      // After a value: close containers or move to the next element.
      for (;;) {
        if (open_.empty()) return true;
        skip_ws();
        if (eat(',')) {
          if (open_.back() == '}') {
            skip_ws();
            if (!member_key()) return false;
          }
          break;
        }
        if (!eat(open_.back())) return false;
        open_.pop_back();
      }
    }
  }

  bool member_key() {
    if (p_ >= end_ || *p_ != '"' || !string()) return false;
    skip_ws();
    return eat(':');
  }
};

}  // namespace

bool is_json(std::string_view text) { return Checker(text).run(); }

}  // namespace ombrel::util

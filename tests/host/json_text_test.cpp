/*
 * Checks that compact_json gives, byte for byte, the text of the library's own compact dump, over
 * scalars, integer extremes, control characters, broken UTF-8, a long string and nested objects
 * and arrays.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "util/json_text.h"

using nlohmann::json;

namespace {
// An indent of -1 writes no newlines or spaces, false leaves non-ASCII bytes unescaped, and
// replace puts U+FFFD for invalid UTF-8 instead of throwing.
std::string library_dump(const json& v) { return v.dump(-1, ' ', false, json::error_handler_t::replace); }
}  // namespace

// The fast writer must give exactly the library's text, escapes, key order,
// number spellings and repaired UTF-8 included.
TEST(CompactJson, WritesWhatTheLibraryWrites) {
  std::string controls;
  // Every byte below 0x20, NUL included, so each control character's escape is compared.
  for (int c = 0; c < 0x20; ++c) controls += static_cast<char>(c);
  const std::vector<json> values = {
      json::object(), json::array(), nullptr, true, false, 0, -0.0, 1.5, -12, 1e300, 18446744073709551615ull,
      -9223372036854775807ll - 1, 0.1, "", "plain", "quote \" and back\\slash / slash", controls, "del \x7f",
      "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xa8", "bad \xff byte", "cut \xe2\x82", "\xed\xa0\x80 surrogate",
      "data:image/jpeg;base64," + std::string(100000, 'A') + "\n",
      json{{"z", 1}, {"a", json::array({1, "two", nullptr, json::object()})}, {"k\"ey\n", "v"}},
      json::array({json{{"name", "x"}, {"thumb", nullptr}, {"size", 3}}, json::array({json::array()})}),
  };
  // The failure message shows only 80 characters, since one value holds a 100000-byte string.
  for (const auto& v : values) EXPECT_EQ(ombrel::util::compact_json(v), library_dump(v)) << library_dump(v).substr(0, 80);
}

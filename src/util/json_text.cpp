/*
 * Writes a JSON value as compact text: strings are escaped here, while numbers, booleans and null
 * are spelled by the library. compact_json first estimates the length over the whole tree and
 * reserves it once. It then appends every value recursively into that same string.
 */
#include "util/json_text.h"

#include <simdjson.h>

#include "platform/platform.h"

namespace ombrel::util {
namespace {

using nlohmann::json;

// No indent gives the compact form. Non-ASCII text stays as UTF-8, and invalid UTF-8 is replaced
// instead of throwing.
std::string library_dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

void append_string(std::string& out, const std::string& text) {
  // Invalid UTF-8 is rare (a damaged file's thumbnail): the library repairs it.
  if (!simdjson::validate_utf8(text.data(), text.size())) {
    out += library_dump(json(text));
    return;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Only the quote, the backslash and bytes below 0x20 need escaping. The unescaped run before
    // each one is copied with a single append.
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text, run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
  }
  out.append(text, run, std::string::npos);
  out += '"';
}

void append_value(std::string& out, const json& value) {
  switch (value.type()) {
    case json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, item] : value.items()) {
        if (!first) out += ',';
        first = false;
        append_string(out, key);
        out += ':';
        append_value(out, item);
      }
      out += '}';
      break;
    }
    case json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& item : value) {
        if (!first) out += ',';
        first = false;
        append_value(out, item);
      }
      out += ']';
      break;
    }
    case json::value_t::string:
      append_string(out, value.get_ref<const std::string&>());
      break;
    default:  // numbers, booleans, null: the library's own spelling
      out += library_dump(value);
  }
}

// About the length of the text, so that it is written into memory taken once.
std::size_t expected_length(const json& value) {
  switch (value.type()) {
    case json::value_t::object: {
      std::size_t n = 2;
      // The four covers the key's two quotes, the colon and a comma. Escapes are not counted, so
      // this is only an estimate.
      for (const auto& [key, item] : value.items()) n += key.size() + 4 + expected_length(item);
      return n;
    }
    case json::value_t::array: {
      std::size_t n = 2;
      for (const auto& item : value) n += 1 + expected_length(item);
      return n;
    }
    case json::value_t::string:
      return value.get_ref<const std::string&>().size() + 2;
    default:
      // A flat guess for a number, boolean or null.
      return 24;
  }
}

}  // namespace

std::string compact_json(const json& value) {
  std::string out;
  platform::reserve_large(out, expected_length(value));
  append_value(out, value);
  return out;
}

}  // namespace ombrel::util

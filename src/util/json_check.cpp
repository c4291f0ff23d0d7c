#include "util/json_check.h"

#include <cstring>

#include <simdjson.h>

#include "platform/platform.h"

namespace ombrel::util {
namespace {

static_assert(kJsonSpareBytes == simdjson::SIMDJSON_PADDING);

// Walks a text with nlohmann's parser, building nothing, for its message.
class MessageOnly : public nlohmann::json_sax<nlohmann::json> {
 public:
  std::string message;
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    message = e.what();
    return false;
  }
};

// A parser with room for `size` bytes of text. The parser copies every
// string of the text into its own buffer, which for a project is about the
// whole text, so that buffer is given large pages where the system has them.
void make_room(simdjson::dom::parser& parser, std::size_t size) {
  if (size == 0 || parser.allocate(size) != simdjson::SUCCESS || parser.doc.allocate(size) != simdjson::SUCCESS) return;
  platform::prefer_large_pages(parser.doc.string_buf.get(), size + size / 2);
}

}  // namespace

std::string json_error(const std::string& text) {
  simdjson::dom::parser parser;
  make_room(parser, text.size());
  const simdjson::error_code fast = parser.parse(text).error();
  if (fast == simdjson::SUCCESS) return {};
  // Only refused texts reach the slower parser: its message names the line
  // and column, and it settles integers beyond 64 bits, which the fast one
  // cannot hold but which fit a double. It reads a NUL byte as the end of
  // the text, so a NUL (never valid in JSON) keeps the fast one's verdict.
  MessageOnly slow;
  if (!nlohmann::json::sax_parse(text, &slow, nlohmann::json::input_format_t::json, true)) return slow.message;
  const bool has_nul = std::memchr(text.data(), '\0', text.size()) != nullptr;
  if (fast == simdjson::NUMBER_ERROR && !has_nul) return {};
  return simdjson::error_message(fast);
}

bool parse_json(const std::string& text, nlohmann::json& value, std::string& error) {
  error = json_error(text);
  if (!error.empty()) return false;
  value = nlohmann::json::parse(text);
  return true;
}

}  // namespace ombrel::util

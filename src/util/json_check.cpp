#include "util/json_check.h"

#include <chrono>
#include <cstring>
#include <optional>

#include <simdjson.h>

#include "platform/platform.h"
#include "util/idle_release.h"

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

// Texts from this size on are checked with the kept parser; smaller ones
// cost little with a parser of their own.
constexpr std::size_t kKeptFrom = std::size_t{1} << 20;
// How long the kept parser outlives its last check: autosaves a minute
// apart find it ready.
constexpr auto kKeptFor = std::chrono::seconds(90);

// One parser kept between checks of large texts: most of a check of fresh
// memory is the system handing over and clearing its pages. It holds about
// as much memory as the largest text it checked (the strings it copied; the
// rest of its room is reserved, never touched) until kKeptFor passes
// without a check.
class KeptParser {
 public:
  // The parser's verdict on `text` (followed by kJsonSpareBytes readable
  // bytes), or nullopt when the kept parser is busy with another check or
  // cannot be let go later.
  std::optional<simdjson::error_code> check(std::string_view text) {
    if (!idle_.take()) return std::nullopt;
    if (parser_.capacity() < text.size()) make_room(parser_, text.size());
    const simdjson::error_code verdict = parser_.parse(text.data(), text.size(), false).error();
    idle_.give_back();
    return verdict;
  }

 private:
  simdjson::dom::parser parser_;
  IdleRelease idle_{kKeptFor, [this] { parser_ = simdjson::dom::parser(); }};
};

// Never destroyed: its thread may outlive the program's static objects.
KeptParser& kept_parser() {
  static KeptParser* const kept = new KeptParser;
  return *kept;
}

// `text` is followed by kJsonSpareBytes readable bytes.
simdjson::error_code fast_verdict(std::string_view text) {
  if (text.size() >= kKeptFrom) {
    if (const auto verdict = kept_parser().check(text)) return *verdict;
  }
  simdjson::dom::parser parser;
  make_room(parser, text.size());
  return parser.parse(text.data(), text.size(), false).error();
}

}  // namespace

std::string json_error(const std::string& text) {
  if (text.capacity() - text.size() >= kJsonSpareBytes) return json_error_in_place(text);
  std::string copy;
  copy.reserve(text.size() + kJsonSpareBytes);
  copy = text;
  return json_error_in_place(copy);
}

std::string json_error_in_place(std::string_view text) {
  const simdjson::error_code fast = fast_verdict(text);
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

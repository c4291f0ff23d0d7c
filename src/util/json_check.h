// The one rule for every JSON text the host takes in: exactly one JSON value
// (RFC 8259) in valid UTF-8, with nothing after it but white space, no byte
// order mark, no NUL byte, numbers that fit a double and at most 1024 levels
// of nesting. Project files of hundreds of megabytes are checked at several
// gigabytes a second and nothing of them is built in memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace ombrel::util {

// Spare bytes after a text that the check may read in place; a text whose
// string has fewer spare bytes of capacity is copied first.
inline constexpr std::size_t kJsonSpareBytes = 64;

// Why `text` breaks the rule (the parser's message, with the line and column
// where it can name them), or the empty text when it keeps it.
std::string json_error(const std::string& text);
// The same for a text followed in memory by kJsonSpareBytes readable bytes
// (whatever they hold), checked where it is.
std::string json_error_in_place(std::string_view text);

// Parses `text` when it keeps the rule; otherwise `error` holds the reason.
bool parse_json(const std::string& text, nlohmann::json& value, std::string& error);

}  // namespace ombrel::util

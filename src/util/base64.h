// Standard base64 (RFC 4648 alphabet with "+" and "/", canonical "=" padding).
#pragma once

#include <string>
#include <string_view>

namespace ombrel::util {

// Decodes `text` into `out`. On failure returns false and sets `error` to
// one of "Invalid symbol {byte}, offset {offset}.", "Invalid input length:
// {length}", "Invalid last symbol {byte}, offset {offset}." or "Invalid padding".
bool base64_decode(std::string_view text, std::string& out, std::string& error);

}  // namespace ombrel::util

// Standard base64 (RFC 4648 alphabet with "+" and "/", canonical "=" padding).
#pragma once

#include <string>
#include <string_view>

namespace ombrel::util {

// Decodes `text` into `out`. On failure returns false and sets `error` to
// one of "Invalid symbol {byte}, offset {offset}.", "Invalid input length:
// {length}", "Invalid last symbol {byte}, offset {offset}." or "Invalid padding".
bool base64_decode(std::string_view text, std::string& out, std::string& error);

// Appends the bytes of `text` to `out`, taking what the page's reader of
// project files takes: the alphabet, then at most two "=" at the very end,
// or an end without them. False, with `out` as it was, for anything else.
// Decodes whole groups in one step, for the megabytes of a layer picture.
bool base64_append_loose(std::string_view text, std::string& out);

}  // namespace ombrel::util

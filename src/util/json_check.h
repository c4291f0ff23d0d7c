// A fast check that a text is one well-formed JSON value (RFC 8259, UTF-8).
// Project files are mostly long base64 strings; this skims them at memory
// speed where a full parse would build the whole tree.
#pragma once

#include <string_view>

namespace ombrel::util {

// True when `text` is exactly one JSON value with optional white space (and a
// leading UTF-8 byte order mark) around it.
bool is_json(std::string_view text);

}  // namespace ombrel::util

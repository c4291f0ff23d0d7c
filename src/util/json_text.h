// Writing JSON answers quickly. A gallery list carries megabytes of
// thumbnail text, which the JSON library escapes one character at a time;
// here every run of characters that needs no escape is copied whole.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace ombrel::util {

// The compact text of `value`, the same as the library's compact dump with
// invalid UTF-8 replaced by U+FFFD.
std::string compact_json(const nlohmann::json& value);

}  // namespace ombrel::util

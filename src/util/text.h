// Text helpers shared by the host: UTF-8 repair, URL and form decoding,
// ASCII case, clean project names and paths as UTF-8 text.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace ombrel::util {

// Replaces every invalid UTF-8 sequence with U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

// Percent-decodes `text` (a "%" not followed by two hex digits stays as it
// is); with `plus_is_space` a "+" becomes a space first. The result is
// repaired to valid UTF-8.
std::string percent_decode(std::string_view text, bool plus_is_space);

// Percent-encodes every byte but ASCII letters, digits and "-._~", for a
// query name or value.
std::string percent_encode(std::string_view text);

// Lower-cases ASCII letters only.
std::string ascii_lower(std::string_view text);

// The longest clean name in UTF-8 bytes: the longest name made from it (a
// backup's temporary file, 38 bytes longer) must fit the 255 bytes file
// systems allow for a name.
inline constexpr std::size_t kCleanNameMaxBytes = 200;

// The file name the program uses for a project, backup or export: the nine
// characters < > : " / \ | ? * and control characters removed, white space
// trimmed, at most 80 characters and at most kCleanNameMaxBytes bytes (cut
// between characters), "Untitled" when nothing is left.
std::string clean_name(std::string_view name);

// A path as UTF-8 text (invalid sequences replaced) and back.
std::string path_text(const std::filesystem::path& path);
std::filesystem::path path_from_text(std::string_view text);

}  // namespace ombrel::util

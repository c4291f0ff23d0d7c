// A project file split for the page that opens it: the file stores each
// layer picture as a base64 data URL inside its JSON text, which the page
// would have to download a third larger and decode back to bytes. The parts
// hand it each picture's own bytes and the JSON text without them.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "server/request.h"

namespace ombrel::server {

// The content type of a parts answer.
inline constexpr const char* kPartsType = "application/vnd.ombrel.project-parts";

// Frame kinds of a parts answer.
inline constexpr char kPictureFrame = 'P';
inline constexpr char kStructureFrame = 'S';

// Data URLs shorter than this stay in the structure (as the page's own
// reader of project files leaves them).
inline constexpr std::size_t kPictureMin = 512;

// The parts of a project file's text: one picture frame for each value of a
// "png" member that is a plain base64 data URL (no escapes, at least
// kPictureMin bytes), in the order of the file, holding its decoded bytes
// and its media type; then one structure frame holding the file's text with
// each of those values replaced by the JSON string "\u0000" + mark + ":" +
// the picture's number (from 0). Everything else stays as it was, so the
// structure parses to what the whole file parses to, with the marks for the
// pictures. A frame: its kind (one byte), the length of its type (one
// byte), the length of its data (four bytes, little-endian), the type, the
// data. `file` should hold one JSON value; anything else is split as far as
// it goes, without harm.
std::string project_parts(std::string_view file, std::string_view mark);

// The answer in parts (with a fresh mark in the X-Ombrel-Mark header) for a
// project file read from `path`, or the error answer when it cannot be
// read, is too large to answer in parts or is not JSON (its fault then
// named after "not valid project data: "). The stored projects and the
// files handed over by the desktop are answered alike.
Response project_parts_answer(const std::filesystem::path& path);

}  // namespace ombrel::server

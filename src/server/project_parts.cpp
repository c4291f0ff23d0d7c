#include "server/project_parts.h"

#include <cstdint>
#include <limits>

#include "platform/platform.h"
#include "util/base64.h"
#include "util/json_check.h"
#include "util/random_text.h"

namespace ombrel::server {
namespace {

constexpr std::size_t kHeadMax = 256;  // bytes of a data URL searched for its ";base64,"
bool same_ascii_letters(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != lower[i]) return false;
  }
  return true;
}

// The media type of a base64 data URL and where its base64 begins, or
// false when `value` does not begin as one within kHeadMax bytes.
bool data_url_head(std::string_view value, std::string_view& type, std::size_t& data_at) {
  const std::size_t comma = value.substr(0, kHeadMax).find(',');
  if (comma == std::string_view::npos) return false;
  const std::string_view meta = value.substr(0, comma);
  const std::size_t last = meta.rfind(';');
  if (meta.size() < 5 || !same_ascii_letters(meta.substr(0, 5), "data:") || last == std::string_view::npos ||
      !same_ascii_letters(meta.substr(last + 1), "base64")) {
    return false;
  }
  type = meta.substr(5, meta.find(';') - 5);
  if (type.empty()) type = "application/octet-stream";
  data_at = comma + 1;
  return true;
}

void put_frame_head(std::string& out, char kind, std::string_view type, std::uint32_t length) {
  out += kind;
  out += static_cast<char>(type.size());
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((length >> shift) & 0xFF);
  out += type;
}

// Appends a picture frame of a "png" value when it is a plain base64 data
// URL long enough to take out; false (nothing appended) otherwise.
bool append_picture(std::string_view value, std::string& out) {
  std::string_view type;
  std::size_t data_at = 0;
  if (value.size() < kPictureMin || !data_url_head(value, type, data_at)) return false;
  const std::size_t start = out.size();
  put_frame_head(out, kPictureFrame, type, 0);
  const std::size_t data_start = out.size();
  if (!util::base64_append_loose(value.substr(data_at), out) ||
      out.size() - data_start > std::numeric_limits<std::uint32_t>::max()) {
    out.resize(start);
    return false;
  }
  const auto length = static_cast<std::uint32_t>(out.size() - data_start);
  for (int shift = 0, at = 2; shift < 32; shift += 8, ++at) {
    out[start + static_cast<std::size_t>(at)] = static_cast<char>((length >> shift) & 0xFF);
  }
  return true;
}

bool json_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::string project_parts(std::string_view file, std::string_view mark) {
  std::string out;
  // Room for the whole answer at once, which is never longer than the file
  // but for the structure frame's head: growing it would copy it all into
  // fresh memory, and fresh memory costs a fault per page (large pages
  // take far fewer).
  platform::reserve_large(out, file.size() + 64);
  std::string structure;
  std::size_t copied = 0;  // the structure holds the file up to here
  std::size_t pictures = 0;
  // where the scan stands: after the key "png", after its colon
  enum class Key { none, png, colon } key = Key::none;
  const std::size_t n = file.size();
  std::size_t i = 0;
  while (i < n) {
    std::size_t open = i;
    for (; open < n && file[open] != '"'; ++open) {
      if (key == Key::png && file[open] == ':')
        key = Key::colon;
      else if (!json_blank(file[open]))
        key = Key::none;
    }
    if (open == n) break;
    // the closing quote: the first one no backslash escapes
    const std::size_t begin = open + 1;
    bool escaped = false;
    std::size_t at = begin;
    std::size_t close = file.find('"', at);
    while (close != std::string_view::npos) {
      const std::size_t slash = file.substr(at, close - at).find('\\');
      if (slash == std::string_view::npos) break;
      escaped = true;
      at += slash + 2;
      if (at > close) close = file.find('"', at);
    }
    if (close == std::string_view::npos) break;  // a string left open stays as it was
    const std::string_view value = file.substr(begin, close - begin);
    if (key == Key::colon && !escaped && append_picture(value, out)) {
      structure.append(file.substr(copied, open - copied));
      structure += "\"\\u0000";
      structure += mark;
      structure += ':';
      structure += std::to_string(pictures++);
      structure += '"';
      copied = close + 1;
    }
    key = key != Key::colon && !escaped && value == "png" ? Key::png : Key::none;
    i = close + 1;
  }
  structure.append(file.substr(copied));
  put_frame_head(out, kStructureFrame, "application/json", static_cast<std::uint32_t>(structure.size()));
  out += structure;
  return out;
}

Response project_parts_answer(const std::filesystem::path& path) {
  std::string bytes;
  // room after the text for the JSON check to read it in place
  std::error_code ec;
  if (const auto size = std::filesystem::file_size(path, ec); !ec) {
    platform::reserve_large(bytes, size + util::kJsonSpareBytes);
  }
  if ((ec = platform::read_file(path, bytes))) {
    return error_response(ec == std::errc::no_such_file_or_directory ? "not found" : ec.message());
  }
  if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
    return error_response("the project is too large to open");
  }
  const std::string error = util::json_error(bytes);
  if (!error.empty()) return error_response("not valid project data: " + error);
  const std::string mark = util::random_hex(8, ec);
  if (ec) return error_response(ec.message());
  std::string parts = project_parts(bytes, mark);
  return {200, kPartsType, std::move(parts), {{"X-Ombrel-Mark", mark}}};
}

}  // namespace ombrel::server

/*
 * Serves the page files embedded in the program. A name-to-file index is built once, on the first
 * request. The content type comes from the file's extension, and the cache policy from its ETag
 * and the query's `v`. `etag_matches` decides whether a 304 without bytes replaces the body.
 */
#include "server/page_files.h"

#include <unordered_map>

#include "util/text.h"

namespace ombrel::server {

std::string content_type_for(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // A name without a dot gives an empty extension, which falls to octet-stream; "LOGO.PNG" lowers
  // to "png".
  const std::string ext = dot == std::string_view::npos ? std::string() : util::ascii_lower(name.substr(dot + 1));
  static const std::unordered_map<std::string, std::string> types = {
      {"js", "text/javascript; charset=utf-8"}, {"html", "text/html; charset=utf-8"},
      {"json", "application/json"},             {"css", "text/css; charset=utf-8"},
      {"svg", "image/svg+xml"},                 {"png", "image/png"},
      {"ico", "image/x-icon"}};
  const auto it = types.find(ext);
  return it == types.end() ? "application/octet-stream" : it->second;
}

bool etag_matches(std::string_view if_none_match, std::string_view etag) {
  std::size_t start = 0;
  // The header is split on commas and each tag trimmed of spaces and tabs, so ` W/"a", "b"`
  // matches `"b"`; `end + 1` past the last tag ends the loop.
  while (start < if_none_match.size()) {
    std::size_t end = if_none_match.find(',', start);
    if (end == std::string_view::npos) end = if_none_match.size();
    std::string_view tag = if_none_match.substr(start, end - start);
    while (!tag.empty() && (tag.front() == ' ' || tag.front() == '\t')) tag.remove_prefix(1);
    while (!tag.empty() && (tag.back() == ' ' || tag.back() == '\t')) tag.remove_suffix(1);
    // A weak form of our tag still names the same bytes (If-None-Match compares weakly).
    if (tag.substr(0, 2) == "W/") tag.remove_prefix(2);
    if (tag == "*" || tag == etag) return true;
    start = end + 1;
  }
  return false;
}

Response serve_page_file(const Request& request) {
  const std::string& path = request.path;
  // "/?modules" is the page that loads its modules one by one, where the
  // build bundled them for "/".
  std::string name = path != "/" ? path : request.has_param("modules") ? "index.modules.html" : "index.html";
  // Drops every leading slash: "//js/main.js" becomes "js/main.js", and a path of only slashes
  // becomes empty and answers 404.
  if (path != "/") name.erase(0, name.find_first_not_of('/') == std::string::npos ? name.size() : name.find_first_not_of('/'));
  static const auto index = [] {
    std::unordered_map<std::string_view, const EmbeddedFile*> map;
    for (const auto& f : embedded_page_files()) map.emplace(f.name, &f);
    return map;
  }();
  auto it = index.find(name);
  // A build that bundles no modules page still answers "/?modules" with index.html.
  if (it == index.end() && name == "index.modules.html") it = index.find("index.html");
  if (it == index.end()) return error_response("not found", 404);
  const EmbeddedFile& f = *it->second;
  Response r{200, content_type_for(name), {}, {{"ETag", f.etag}}};
  // The tag is the quoted hash; a version is its first 16 digits.
  constexpr std::size_t kVersionDigits = 16;
  // `substr(1, ...)` skips the opening quote of the tag.
  const std::string_view hash = std::string_view(f.etag).substr(1, kVersionDigits);
  const std::string version = request.param("v");
  // Only an exact 16-digit match earns year-long immutable caching; a tag shorter than 16 digits
  // never does, since `v` must be that long.
  r.cache_control = version.size() == kVersionDigits && version == hash ? "max-age=31536000, immutable" : "no-cache";
  if (etag_matches(request.if_none_match, f.etag)) r.status = 304;
  else r.body.assign(reinterpret_cast<const char*>(f.data), f.size);
  return r;
}

}  // namespace ombrel::server

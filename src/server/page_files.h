// The page's files, embedded in the program at build time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "server/request.h"

namespace ombrel::server {

struct EmbeddedFile {
  const char* name;            // path relative to public/, e.g. "js/main.js"
  const unsigned char* data;
  std::size_t size;
  const char* etag;            // quoted hash of the bytes, a strong validator
};

// Every embedded page file (generated at build time).
const std::vector<EmbeddedFile>& embedded_page_files();

// The content type for a file name, from its extension (ASCII case ignored).
std::string content_type_for(std::string_view name);

// True when an If-None-Match header value names etag ("*" names any).
bool etag_matches(std::string_view if_none_match, std::string_view etag);

// GET of a page file: "/" is index.html ("/?modules" the page that loads
// its modules one by one when the build bundled them for index.html);
// leading slashes are dropped. The
// browser keeps page files but asks again each time (no-cache); an unchanged
// file is answered 304 without its bytes. Asked for with the start of its
// hash as the query's `v` (the served page's import map gives scripts such
// addresses), a file may be kept without asking again: a changed file has
// another address.
Response serve_page_file(const Request& request);

}  // namespace ombrel::server

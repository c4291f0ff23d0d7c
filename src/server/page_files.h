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
};

// Every embedded page file (generated at build time).
const std::vector<EmbeddedFile>& embedded_page_files();

// The content type for a file name, from its extension (ASCII case ignored).
std::string content_type_for(std::string_view name);

// GET of a page file: "/" is index.html; leading slashes are dropped.
Response serve_page_file(const std::string& path);

}  // namespace ombrel::server

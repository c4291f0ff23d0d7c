# Writes a C++ source that holds every page file as a byte array, with a
# table from the file's path (relative to public/) to its bytes and a strong
# validator (a hash of those bytes) for conditional requests.
# index.html is served with a modulepreload link, added before </head>, for
# every module main.js imports directly or indirectly, so the browser fetches
# them all at once instead of one import level after another; the source file
# stays as written. It also gets an import map that sends every script to an
# address carrying its hash ("js/x.js?v=..."), which the host lets the browser
# keep without asking again: a start with a warm cache makes no request per
# module, and a changed file has a new address.
# Given BUNDLE (the page's modules bundled into one script), index.html loads
# that script instead, served as js/main.bundle.js at its versioned address,
# with no preload links and no import map: the page imports no module itself.
# The page that loads the modules one by one is then index.modules.html.
cmake_policy(VERSION 3.22)
file(STRINGS "${LIST}" FILES)

# The static imports of js/main.js and everything they import, in the order found.
set(modules "")
set(pending "js/main.js")
while(pending)
  list(POP_FRONT pending module)
  if(module IN_LIST modules OR NOT EXISTS "${SOURCE_DIR}/${module}")
    continue()
  endif()
  list(APPEND modules "${module}")
  file(READ "${SOURCE_DIR}/${module}" code)
  string(REGEX MATCHALL "(from|import)[ \t\r\n]*['\"][.][^'\"]*['\"]" specifiers "${code}")
  get_filename_component(dir "${module}" DIRECTORY)
  foreach(specifier IN LISTS specifiers)
    string(REGEX REPLACE "^(from|import)[ \t\r\n]*['\"]([^'\"]*)['\"]$" "\\2" target "${specifier}")
    cmake_path(APPEND dir "${target}" OUTPUT_VARIABLE target)
    cmake_path(NORMAL_PATH target)
    list(APPEND pending "${target}")
  endforeach()
endwhile()
# The versioned address of every script: its path with the start of its hash.
set(import_map "")
foreach(name IN LISTS FILES)
  if(name MATCHES "^js/.*[.]js$")
    file(SHA256 "${SOURCE_DIR}/${name}" sha)
    string(SUBSTRING "${sha}" 0 16 version)
    set(versioned_${name} "${name}?v=${version}")
    if(import_map)
      string(APPEND import_map ",\n")
    endif()
    string(APPEND import_map "  \"/${name}\": \"/${name}?v=${version}\"")
  endif()
endforeach()
set(preload "<script type=\"importmap\">\n{\"imports\": {\n${import_map}\n}}\n</script>\n")
foreach(module IN LISTS modules)
  string(APPEND preload "<link rel=\"modulepreload\" href=\"${versioned_${module}}\">\n")
endforeach()
get_filename_component(work_dir "${OUTPUT}" DIRECTORY)

# Writes index.html with `head` added before </head> and main.js's script
# tag loading `script` instead, as work_dir/`served`.
function(served_index served head script)
  file(READ "${SOURCE_DIR}/index.html" html)
  string(FIND "${html}" "</head>" head_end)
  if(head_end LESS 0)
    message(FATAL_ERROR "index.html has no </head> for the module preload links")
  endif()
  string(REPLACE "</head>" "${head}</head>" html "${html}")
  string(FIND "${html}" "src=\"js/main.js\"" main_script)
  if(main_script LESS 0)
    message(FATAL_ERROR "index.html does not load js/main.js by src=\"js/main.js\"")
  endif()
  string(REPLACE "src=\"js/main.js\"" "src=\"${script}\"" html "${html}")
  file(WRITE "${work_dir}/${served}" "${html}")
endfunction()

set(names "")
set(sources "")
foreach(name IN LISTS FILES)
  if(name STREQUAL "index.html")
    continue()
  endif()
  list(APPEND names "${name}")
  list(APPEND sources "${SOURCE_DIR}/${name}")
endforeach()
# The page that loads its modules one by one, at index.html without a
# bundle, else at index.modules.html ("/?modules"), for scripts that reach
# the page's own modules by importing them, and for reading stack traces.
served_index("index.modules.served.html" "${preload}" "${versioned_js/main.js}")
if(BUNDLE)
  set(bundle_name "js/main.bundle.js")
  file(SHA256 "${BUNDLE}" sha)
  string(SUBSTRING "${sha}" 0 16 version)
  served_index("index.served.html" "" "${bundle_name}?v=${version}")
  list(APPEND names "index.html" "index.modules.html" "${bundle_name}")
  list(APPEND sources "${work_dir}/index.served.html" "${work_dir}/index.modules.served.html" "${BUNDLE}")
else()
  list(APPEND names "index.html")
  list(APPEND sources "${work_dir}/index.modules.served.html")
endif()

set(out "// Generated at build time from public/. Do not edit.\n#include \"server/page_files.h\"\n\nnamespace ombrel::server {\nnamespace {\n")
set(table "")
set(index 0)
foreach(name source IN ZIP_LISTS names sources)
  file(READ "${source}" hex HEX)
  file(SHA256 "${source}" sha)
  string(SUBSTRING "${sha}" 0 32 tag)
  string(LENGTH "${hex}" hexlen)
  math(EXPR size "${hexlen} / 2")
  # A string literal of escapes: the compiler reads it several times faster
  # than a list of as many numbers. Its terminating NUL follows the bytes.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" bytes "${hex}")
  string(APPEND out "const unsigned char file${index}[] = \"${bytes}\";\n")
  string(APPEND table "    {\"${name}\", file${index}, ${size}, \"\\\"${tag}\\\"\"},\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND out "}  // namespace\n\nconst std::vector<EmbeddedFile>& embedded_page_files() {\n  static const std::vector<EmbeddedFile> files = {\n${table}  };\n  return files;\n}\n\n}  // namespace ombrel::server\n")
file(WRITE "${OUTPUT}.new" "${out}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")

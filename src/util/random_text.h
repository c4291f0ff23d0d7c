// Unpredictable texts (keys, file names) from the system's random source.
#pragma once

#include <cstddef>
#include <string>
#include <system_error>

namespace ombrel::util {

// `bytes` random bytes as lower-case hexadecimal (two digits per byte).
std::string random_hex(std::size_t bytes, std::error_code& ec);

}  // namespace ombrel::util

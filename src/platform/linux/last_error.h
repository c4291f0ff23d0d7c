// The error of the last failed system call, for the Linux platform code.
#pragma once

#include <cerrno>
#include <system_error>

namespace ombrel::platform {

inline std::error_code last_error() { return {errno, std::generic_category()}; }

}  // namespace ombrel::platform

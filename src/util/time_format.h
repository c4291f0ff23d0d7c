// Time stamps used in file names and answers.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>

namespace ombrel::util {

// "YYYYMMDDHHMM" of a broken-down time.
std::string stamp_minutes(const std::tm& t);
// "YYYYMMDDHHMM" of an instant in local time.
std::string local_stamp_minutes(std::chrono::system_clock::time_point when);
// Milliseconds since 1970-01-01 UTC.
std::int64_t unix_millis(std::chrono::system_clock::time_point when);
// Milliseconds since 1970-01-01 UTC now.
inline std::int64_t now_millis() { return unix_millis(std::chrono::system_clock::now()); }

}  // namespace ombrel::util

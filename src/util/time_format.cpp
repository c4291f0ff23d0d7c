/*
 * Formats instants as twelve-digit minute stamps or as Unix milliseconds; local_stamp_minutes
 * converts under its own mutex, then hands the broken-down time to stamp_minutes.
 */
#include "util/time_format.h"

#include <cstdio>
#include <mutex>

namespace ombrel::util {

std::string stamp_minutes(const std::tm& t) {
  char buf[32];
  // tm_year counts from 1900 and tm_mon from zero, hence the added offsets.
  std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min);
  return buf;
}

std::string local_stamp_minutes(std::chrono::system_clock::time_point when) {
  // std::localtime shares one buffer per process; keep callers from racing.
  static std::mutex mutex;
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::lock_guard lock(mutex);
  const std::tm* local = std::localtime(&seconds);
  // A failed conversion yields twelve zeros, the same length as a real stamp.
  return local ? stamp_minutes(*local) : std::string("000000000000");
}

std::int64_t unix_millis(std::chrono::system_clock::time_point when) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
}

}  // namespace ombrel::util

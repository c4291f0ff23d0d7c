#include "app/pen_sample.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ombrel {
namespace {

// Where `a` lies in its range, 0..1; nothing for a value or range that is
// not a number or a range of no width.
std::optional<double> unit_of(const AxisReading& a) {
  if (!std::isfinite(a.value) || !std::isfinite(a.min) || !std::isfinite(a.max) || !(a.max > a.min)) return std::nullopt;
  return std::clamp((a.value - a.min) / (a.max - a.min), 0.0, 1.0);
}

double tilt_degrees(const std::optional<AxisReading>& a) {
  const auto u = a ? unit_of(*a) : std::nullopt;
  return u ? (*u * 2 - 1) * 90 : 0;
}

// A number in fixed notation with `digits` decimals; to_chars ignores the
// locale (GTK sets LC_NUMERIC from the environment, where printf would
// write "0,37").
void append_number(std::string& out, double v, int digits) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, std::isfinite(v) ? v : 0.0, std::chars_format::fixed, digits);
  out.append(buf, r.ec == std::errc() ? r.ptr : buf);
}

}  // namespace

std::optional<PenSample> pen_sample(const PenReading& r) {
  if (r.source != PointerSource::pen && r.source != PointerSource::eraser) return std::nullopt;
  if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.zoom) || !(r.zoom > 0)) return std::nullopt;
  PenSample s;
  // a place far outside any screen would only print long numbers
  s.x = std::clamp(r.x / r.zoom, -1e6, 1e6);
  s.y = std::clamp(r.y / r.zoom, -1e6, 1e6);
  if (r.down) {
    const auto p = r.pressure ? unit_of(*r.pressure) : std::nullopt;
    s.pressure = p ? *p : 0.5;
  }
  s.tilt_x = tilt_degrees(r.tilt_x);
  s.tilt_y = tilt_degrees(r.tilt_y);
  s.eraser = r.source == PointerSource::eraser;
  s.time = r.time;
  return s;
}

std::string pen_sample_script(const PenSample& s) {
  std::string out = "window.ombrelNativePen?.({x:";
  append_number(out, s.x, 2);
  out += ",y:";
  append_number(out, s.y, 2);
  out += ",pressure:";
  append_number(out, s.pressure, 4);
  out += ",tiltX:";
  append_number(out, s.tilt_x, 2);
  out += ",tiltY:";
  append_number(out, s.tilt_y, 2);
  out += ",eraser:";
  out += s.eraser ? "true" : "false";
  out += ",time:";
  out += std::to_string(s.time);
  out += "});";
  return out;
}

}  // namespace ombrel

// Pen readings of the window system turned into the page's samples, and the
// script that hands them over.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "app/pen_sample.h"

using namespace ombrel;

namespace {

PenReading pen_at(double x, double y) {
  PenReading r;
  r.source = PointerSource::pen;
  r.x = x;
  r.y = y;
  r.down = true;
  r.pressure = AxisReading{0.37, 0, 1};
  r.time = 4242;
  return r;
}

// When `sample` is false, pen_sample must return nothing and `want` is left empty and never read.
struct Case {
  const char* name;
  PenReading reading;
  bool sample;  // a sample comes out
  PenSample want;
};

}  // namespace

TEST(PenSample, ReadingsTurnIntoSamples) {
  // The reading is taken by value, so each case changes its own copy and `pen` stays the same base
  // for every later case.
  auto with = [](PenReading r, auto change) {
    change(r);
    return r;
  };
  const PenReading pen = pen_at(120.5, 64);
  // Worked numbers the cases rely on: raw pressure 16384 over 0..65536 gives 16384/65536 = 0.25.
  // Tilt -1 and 1 at the ends of -1..1 give -90 and 90 degrees, 0 in the middle of -64..64 gives
  // 0, and zoom 2 halves both places (120.5 to 60.25, 64 to 32). With no pressure axis, or one
  // whose range has no width, a touching pen reads 0.5 and a hovering one reads 0.
  const Case cases[] = {
      {"pen at pressure 0.37", pen, true, {120.5, 64, 0.37, 0, 0, false, 4242}},
      {"eraser end", with(pen, [](PenReading& r) { r.source = PointerSource::eraser; }), true,
       {120.5, 64, 0.37, 0, 0, true, 4242}},
      {"pressure over a raw axis range", with(pen, [](PenReading& r) { r.pressure = AxisReading{16384, 0, 65536}; }),
       true, {120.5, 64, 0.25, 0, 0, false, 4242}},
      {"pressure beyond its range is cut to it", with(pen, [](PenReading& r) { r.pressure = AxisReading{1.4, 0, 1}; }),
       true, {120.5, 64, 1, 0, 0, false, 4242}},
      {"no pressure axis, touching", with(pen, [](PenReading& r) { r.pressure.reset(); }), true,
       {120.5, 64, 0.5, 0, 0, false, 4242}},
      {"no pressure axis, hovering", with(pen, [](PenReading& r) { r.pressure.reset(); r.down = false; }), true,
       {120.5, 64, 0, 0, 0, false, 4242}},
      {"hovering reports no pressure", with(pen, [](PenReading& r) { r.down = false; }), true,
       {120.5, 64, 0, 0, 0, false, 4242}},
      {"a pressure range of no width is no axis", with(pen, [](PenReading& r) { r.pressure = AxisReading{3, 2, 2}; }),
       true, {120.5, 64, 0.5, 0, 0, false, 4242}},
      {"tilt at the ends of its range",
       with(pen, [](PenReading& r) { r.tilt_x = AxisReading{-1, -1, 1}; r.tilt_y = AxisReading{1, -1, 1}; }), true,
       {120.5, 64, 0.37, -90, 90, false, 4242}},
      {"tilt in the middle of a range in degrees",
       with(pen, [](PenReading& r) { r.tilt_x = AxisReading{45, -90, 90}; r.tilt_y = AxisReading{0, -64, 64}; }), true,
       {120.5, 64, 0.37, 45, 0, false, 4242}},
      {"CSS pixels at a zoom of 2", with(pen, [](PenReading& r) { r.zoom = 2; }), true,
       {60.25, 32, 0.37, 0, 0, false, 4242}},
      {"a mouse gives no sample", with(pen, [](PenReading& r) { r.source = PointerSource::mouse; }), false, {}},
      {"a touch screen or pad gives no sample", with(pen, [](PenReading& r) { r.source = PointerSource::other; }),
       false, {}},
      {"a place that is not a number gives no sample", with(pen, [](PenReading& r) { r.x = 0.0 / 0.0; }), false, {}},
      {"a zoom of 0 gives no sample", with(pen, [](PenReading& r) { r.zoom = 0; }), false, {}},
  };
  for (const auto& c : cases) {
    // Names the case in any failure below, since the loop body is shared by all cases.
    SCOPED_TRACE(c.name);
    const auto s = pen_sample(c.reading);
    // ASSERT stops at the first case whose presence is wrong, before `s` is dereferenced on an
    // empty result.
    ASSERT_EQ(s.has_value(), c.sample);
    if (!s) continue;
    EXPECT_DOUBLE_EQ(s->x, c.want.x);
    EXPECT_DOUBLE_EQ(s->y, c.want.y);
    // Pressure and tilt come out of divisions and scaling, so they are compared within 1e-12
    // rather than exactly.
    EXPECT_NEAR(s->pressure, c.want.pressure, 1e-12);
    EXPECT_NEAR(s->tilt_x, c.want.tilt_x, 1e-12);
    EXPECT_NEAR(s->tilt_y, c.want.tilt_y, 1e-12);
    EXPECT_EQ(s->eraser, c.want.eraser);
    EXPECT_EQ(s->time, c.want.time);
  }
}

TEST(PenSample, ScriptHoldsOnlyNumbersAndBooleansInEveryLocale) {
  // a locale that writes decimal commas, when the machine has one (printf
  // would then write "0,37")
  const char* before = std::setlocale(LC_NUMERIC, nullptr);
  // The name is copied because the returned pointer's text may be replaced by the next setlocale
  // call; a null result falls back to "C".
  const std::string saved = before ? before : "C";
  // Takes the first of these locales the machine has; if none exists the current locale stays and
  // the expected text must still match.
  for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "C.UTF-8"}) {
    if (std::setlocale(LC_NUMERIC, name)) break;
  }
  // Expected rounding: x 12.3456 is written with two decimals as 12.35, pressure with four as
  // 0.3700, and the largest 32-bit time 4294967295 is written whole.
  const PenSample s{12.3456, -3, 0.37, -90, 45.5, true, 4294967295u};
  const std::string script = pen_sample_script(s);
  // Restored before the check, so a failing expectation cannot leave the comma locale set for
  // later tests.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(script,
            "window.ombrelNativePen?.({x:12.35,y:-3.00,pressure:0.3700,tiltX:-90.00,tiltY:45.50,eraser:true,"
            "time:4294967295});");
  // numbers that are not finite never reach the script as words it would read as names
  const std::string odd = pen_sample_script({1.0 / 0.0, 0.0 / 0.0, 0, 0, 0, false, 0});
  EXPECT_EQ(odd.find("inf"), std::string::npos);
  EXPECT_EQ(odd.find("nan"), std::string::npos);
}

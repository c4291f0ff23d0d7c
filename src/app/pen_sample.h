// Pen samples for the page. The desktop window's web view hands a drawing
// tablet's pen to the page as a mouse (no pressure, no tilt, no eraser), so
// the window reads the pen itself: this turns what the window system
// reported into the numbers the page takes and into the script that hands
// them over. No window-system types, so it is tested without a display.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ombrel {

// The kind of device an input event came from.
enum class PointerSource { mouse, pen, eraser, other };

// One axis reading and the range its values run over.
struct AxisReading {
  double value = 0;
  double min = 0;
  double max = 1;
};

// What the window system reported for one press, motion or release over
// the web view.
struct PenReading {
  PointerSource source = PointerSource::mouse;
  double x = 0, y = 0;                     // window-system pixels of the web view
  double zoom = 1;                         // the web view's zoom: CSS pixels = pixels / zoom
  bool down = false;                       // the pen touches (its main button is held)
  std::optional<AxisReading> pressure;     // absent when the device has no pressure axis
  std::optional<AxisReading> tilt_x, tilt_y;
  std::uint32_t time = 0;                  // ms, the window system's clock
};

// What the page receives.
struct PenSample {
  double x = 0, y = 0;            // CSS pixels of the page
  double pressure = 0;            // 0..1
  double tilt_x = 0, tilt_y = 0;  // degrees, -90..90
  bool eraser = false;            // the pen's eraser end
  std::uint32_t time = 0;         // ms, the window system's clock
};

// The sample of a reading, or nothing when it is not a pen's or its place
// is not a number. Pressure runs over its axis range to 0..1; while the pen
// is lifted it is 0, and a pen without a pressure axis touches at 0.5 (as
// pointer events report such pens). Tilt runs over its range to -90..90
// degrees; a missing axis is upright (0).
std::optional<PenSample> pen_sample(const PenReading& reading);

// The script that hands a sample to the page's `window.ombrelNativePen`:
// only numbers and booleans formatted here, the same in every locale.
std::string pen_sample_script(const PenSample& sample);

}  // namespace ombrel

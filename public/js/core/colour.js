// Colour conversions and text escaping shared by every page module.
// Pure: no DOM, tested under node. Colours are held as "#rrggbb" in lower case.

// Reads "#rrggbb" (or "rrggbb") into [r, g, b], each 0..255.
export function hexToRgb(hex) {
  const n = parseInt(String(hex).replace(/^#/, '').slice(0, 6), 16) || 0;
  return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
}

// Rounds, clamps and writes one 0..255 channel as two lower-case hex digits.
function hexByte(x) {
  const v = Math.min(255, Math.max(0, Math.round(Number(x) || 0)));
  return v.toString(16).padStart(2, '0');
}

// Writes r, g, b (0..255, rounded and clamped) as "#rrggbb".
export function rgbToHex(r, g, b) {
  return '#' + hexByte(r) + hexByte(g) + hexByte(b);
}

// HSV to RGB: h in degrees, s and v in 0..1; channels 0..255, not rounded.
export function hsvToRgb(h, s, v) {
  const f = (n) => {
    const k = (((n + h / 60) % 6) + 6) % 6;
    return v - v * s * Math.max(0, Math.min(k, 4 - k, 1));
  };
  return [f(5) * 255, f(3) * 255, f(1) * 255];
}

// RGB (0..255) to [h in degrees 0..360, s 0..1, v 0..1]; hue 0 for greys.
export function rgbToHsv(r, g, b) {
  r /= 255; g /= 255; b /= 255;
  const max = Math.max(r, g, b);
  const min = Math.min(r, g, b);
  const d = max - min;
  let h = 0;
  if (d !== 0) {
    if (max === r) h = 60 * ((g - b) / d);
    else if (max === g) h = 60 * ((b - r) / d + 2);
    else h = 60 * ((r - g) / d + 4);
    if (h < 0) h += 360;
  }
  return [h, max === 0 ? 0 : d / max, max];
}

const HTML_ESCAPES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

// Makes any text safe to put into markup, inside elements or quoted attributes.
export function escapeHTML(s) {
  return String(s ?? '').replace(/[&<>"']/g, (c) => HTML_ESCAPES[c]);
}

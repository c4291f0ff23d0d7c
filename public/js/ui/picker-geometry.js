// Geometry of the colour picker in the picker canvas's own pixels (320 x 320):
// the hue ring, the saturation-value square, the turning triangle and the
// bars. Pure numbers in and out; the colour panel draws and binds.
import { hsvToRgb } from '../core/colour.js';

export const PICKER_SIZE = 320;
export const CX = 160;
export const CY = 160;
export const RING_OUTER = 157;
export const RING_INNER = 128;
export const TRI_SETTLE = 0.003; // radians: the triangle stops turning closer than this

// Hue (degrees 0..360) of a point in the ring: red at the top, clockwise.
export function ringHue(x, y) {
  const a = (Math.atan2(y - CY, x - CX) * 180) / Math.PI;
  return (a + 90 + 360) % 360;
}

// The centre of the hue marker on the middle circle of the ring.
export function ringPoint(hue) {
  const a = ((hue - 90) * Math.PI) / 180;
  const m = (RING_OUTER + RING_INNER) / 2;
  return { x: CX + Math.cos(a) * m, y: CY + Math.sin(a) * m };
}

// Which zone a press at (x, y) drags: "ring" or "inner".
export function pickZone(x, y) {
  return Math.hypot(x - CX, y - CY) >= RING_INNER - 2 ? 'ring' : 'inner';
}

// The saturation-value square: left, top and side.
export function squareBox() {
  const side = RING_INNER * Math.SQRT2 * 0.9;
  return { left: CX - side / 2, top: CY - side / 2, side };
}

// Saturation and value (0..1) of a point, clamped to the square.
export function squarePick(x, y) {
  const { left, top, side } = squareBox();
  const c = (v) => Math.max(0, Math.min(1, v));
  return { s: c((x - left) / side), v: c(1 - (y - top) / side) };
}

// The marker point of a saturation and value in the square.
export function squarePoint(s, v) {
  const { left, top, side } = squareBox();
  return { x: left + s * side, y: top + (1 - v) * side };
}

// Relative luminance (0..1) of the pure hue.
export function hueLuminance(hue) {
  const [r, g, b] = hsvToRgb(hue, 1, 1);
  return (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255;
}

// The angle (radians, clockwise from the right) the triangle's colour corner turns to for a hue.
export function triangleTarget(hue) {
  return -(hueLuminance(hue) - 0.5) * 1.3;
}

// One animation step of the triangle's angle towards its target; snaps when close.
export function triangleStep(angle, target) {
  const d = target - angle;
  if (Math.abs(d) < TRI_SETTLE) return target;
  return angle + d / 4;
}

// The triangle's corners: hue, white and black.
export function triangleCorners(angle) {
  const rad = RING_INNER - 4;
  const at = (a) => ({ x: CX + Math.cos(a) * rad, y: CY + Math.sin(a) * rad });
  const third = (2 * Math.PI) / 3;
  return { hue: at(angle), white: at(angle - third), black: at(angle + third) };
}

// Barycentric weights of a point against the corners {hue, white, black}.
export function barycentric(x, y, c) {
  const { hue: a, white: b, black: k } = c;
  const det = (b.y - k.y) * (a.x - k.x) + (k.x - b.x) * (a.y - k.y);
  const wh = ((b.y - k.y) * (x - k.x) + (k.x - b.x) * (y - k.y)) / det;
  const ww = ((k.y - a.y) * (x - k.x) + (a.x - k.x) * (y - k.y)) / det;
  return { hue: wh, white: ww, black: 1 - wh - ww };
}

// Saturation and value of a point picked in the triangle (weights clamped and rescaled).
export function trianglePick(x, y, angle) {
  const w = barycentric(x, y, triangleCorners(angle));
  const h = Math.max(0, w.hue);
  const wh = Math.max(0, w.white);
  const k = Math.max(0, w.black);
  const sum = h + wh + k || 1;
  const hn = h / sum;
  const v = hn + wh / sum;
  return { s: v > 0 ? Math.min(1, hn / v) : 0, v: Math.min(1, v) };
}

// The marker point of a saturation and value in the triangle.
export function trianglePoint(s, v, angle) {
  const c = triangleCorners(angle);
  const wh = s * v;
  const ww = v * (1 - s);
  const wk = 1 - v;
  return { x: wh * c.hue.x + ww * c.white.x + wk * c.black.x, y: wh * c.hue.y + ww * c.white.y + wk * c.black.y };
}

// Fills RGBA pixels of the triangle's bounding box; returns {x, y, w, h, data}.
// Pixels outside (any weight below -0.03) stay transparent.
export function triangleImage(hue, angle) {
  const c = triangleCorners(angle);
  const xs = [c.hue.x, c.white.x, c.black.x];
  const ys = [c.hue.y, c.white.y, c.black.y];
  const x0 = Math.floor(Math.min(...xs));
  const y0 = Math.floor(Math.min(...ys));
  const w = Math.ceil(Math.max(...xs)) - x0 + 1;
  const h = Math.ceil(Math.max(...ys)) - y0 + 1;
  const data = new Uint8ClampedArray(w * h * 4);
  const [pr, pg, pb] = hsvToRgb(hue, 1, 1);
  for (let j = 0; j < h; j++) {
    for (let i = 0; i < w; i++) {
      const b = barycentric(x0 + i + 0.5, y0 + j + 0.5, c);
      if (b.hue < -0.03 || b.white < -0.03 || b.black < -0.03) continue;
      const o = (j * w + i) * 4;
      data[o] = b.hue * pr + b.white * 255;
      data[o + 1] = b.hue * pg + b.white * 255;
      data[o + 2] = b.hue * pb + b.white * 255;
      data[o + 3] = 255;
    }
  }
  return { x: x0, y: y0, w, h, data };
}

// Position 0..1 along a bar from a pointer x (shown pixels from the bar's left).
export function barPick(px, width) {
  return Math.max(0, Math.min(1, (px - 4) / (width - 8)));
}

// The marker's x (canvas pixels) of a bar position 0..1.
export function barMarkerX(t, width) {
  return 7 + t * (width - 14);
}

// CSS filter lists computed in JS, for engines whose canvas has no `filter`
// (WebKitGTK): parsing of the list the canvas accepts, and the functions of the
// Filter Effects standard over RGBA bytes (non-premultiplied, as ImageData
// holds them). Colour functions work in sRGB values 0..1; blur is a Gaussian of
// the given standard deviation in pixels over premultiplied colour, with
// transparent pixels outside the picture. Pure: typed arrays in and out.

import { blurPremultiplied } from './filters/gaussian.js';

// The kernel stays reachable here for the callers that built on this module.
export { gaussianKernel } from './filters/gaussian.js';

// Filter functions and what their argument may be: "len" a length (px),
// "angle" an angle, "amount" a number or percentage (clamped to 1 when `cap`).
const FUNCS = {
  blur: { kind: 'len', def: 0 },
  brightness: { kind: 'amount', def: 1 },
  contrast: { kind: 'amount', def: 1 },
  grayscale: { kind: 'amount', def: 1, cap: true },
  'hue-rotate': { kind: 'angle', def: 0 },
  invert: { kind: 'amount', def: 1, cap: true },
  opacity: { kind: 'amount', def: 1, cap: true },
  saturate: { kind: 'amount', def: 1 },
  sepia: { kind: 'amount', def: 1, cap: true },
};

// Degrees per angle unit.
const ANGLE_UNITS = { deg: 1, rad: 180 / Math.PI, grad: 0.9, turn: 360 };

const NUMBER = /^([+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?)([a-zA-Z%]*)$/;

// The value of one argument text for a function kind, or null when invalid.
function argValue(kind, text) {
  const m = NUMBER.exec(text);
  if (!m) return null;
  const n = Number(m[1]);
  const unit = m[2].toLowerCase();
  if (!Number.isFinite(n)) return null;
  if (kind === 'len') {
    if (n < 0) return null;
    if (unit === 'px' || (unit === '' && n === 0)) return n;
    return null;
  }
  if (kind === 'angle') {
    if (unit === '' && n === 0) return 0;
    return unit in ANGLE_UNITS ? n * ANGLE_UNITS[unit] : null;
  }
  if (n < 0) return null;
  if (unit === '%') return n / 100;
  return unit === '' ? n : null;
}

// Parses a CSS filter value into [{fn, value}] (value in px, degrees or a
// fraction). "none" gives []. A value the canvas would reject gives null.
export function parseFilterList(css) {
  const text = String(css ?? '').trim();
  if (text.toLowerCase() === 'none') return [];
  const list = [];
  const re = /\s*([a-zA-Z-]+)\(([^()]*)\)\s*/y;
  let pos = 0;
  while (pos < text.length) {
    re.lastIndex = pos;
    const m = re.exec(text);
    if (!m) return null;
    pos = re.lastIndex;
    const fn = m[1].toLowerCase();
    const fnDef = FUNCS[fn];
    if (!fnDef) return null;
    const arg = m[2].trim();
    let value = fnDef.def;
    if (arg !== '') {
      value = argValue(fnDef.kind, arg);
      if (value === null) return null;
    }
    if (fnDef.cap) value = Math.min(1, value);
    list.push({ fn, value });
  }
  return list.length ? list : null;
}

// The 3x3 colour matrix (row-major) of grayscale, sepia, saturate or hue-rotate.
export function colourMatrix(fn, v) {
  if (fn === 'grayscale') {
    const s = 1 - v;
    return [
      0.2126 + 0.7874 * s, 0.7152 - 0.7152 * s, 0.0722 - 0.0722 * s,
      0.2126 - 0.2126 * s, 0.7152 + 0.2848 * s, 0.0722 - 0.0722 * s,
      0.2126 - 0.2126 * s, 0.7152 - 0.7152 * s, 0.0722 + 0.9278 * s,
    ];
  }
  if (fn === 'sepia') {
    const s = 1 - v;
    return [
      0.393 + 0.607 * s, 0.769 - 0.769 * s, 0.189 - 0.189 * s,
      0.349 - 0.349 * s, 0.686 + 0.314 * s, 0.168 - 0.168 * s,
      0.272 - 0.272 * s, 0.534 - 0.534 * s, 0.131 + 0.869 * s,
    ];
  }
  if (fn === 'saturate') {
    const s = v;
    return [
      0.213 + 0.787 * s, 0.715 - 0.715 * s, 0.072 - 0.072 * s,
      0.213 - 0.213 * s, 0.715 + 0.285 * s, 0.072 - 0.072 * s,
      0.213 - 0.213 * s, 0.715 - 0.715 * s, 0.072 + 0.928 * s,
    ];
  }
  if (fn === 'hue-rotate') {
    const a = (v * Math.PI) / 180;
    const c = Math.cos(a);
    const s = Math.sin(a);
    return [
      0.213 + 0.787 * c - 0.213 * s, 0.715 - 0.715 * c - 0.715 * s, 0.072 - 0.072 * c + 0.928 * s,
      0.213 - 0.213 * c + 0.143 * s, 0.715 + 0.285 * c + 0.140 * s, 0.072 - 0.072 * c - 0.283 * s,
      0.213 - 0.213 * c - 0.787 * s, 0.715 - 0.715 * c + 0.715 * s, 0.072 + 0.928 * c + 0.072 * s,
    ];
  }
  return null;
}

// Applies one colour function to float RGBA (0..1, non-premultiplied) in place.
// Each step's result is clamped to 0..1, as each filter primitive's output is.
function colourStep(px, fn, v) {
  const clamp = (x) => (x < 0 ? 0 : x > 1 ? 1 : x);
  const m = colourMatrix(fn, v);
  for (let i = 0; i < px.length; i += 4) {
    const r = px[i];
    const g = px[i + 1];
    const b = px[i + 2];
    if (m) {
      px[i] = clamp(m[0] * r + m[1] * g + m[2] * b);
      px[i + 1] = clamp(m[3] * r + m[4] * g + m[5] * b);
      px[i + 2] = clamp(m[6] * r + m[7] * g + m[8] * b);
    } else if (fn === 'brightness') {
      px[i] = clamp(r * v);
      px[i + 1] = clamp(g * v);
      px[i + 2] = clamp(b * v);
    } else if (fn === 'contrast') {
      const k = 0.5 - 0.5 * v;
      px[i] = clamp(r * v + k);
      px[i + 1] = clamp(g * v + k);
      px[i + 2] = clamp(b * v + k);
    } else if (fn === 'invert') {
      px[i] = clamp(v + r * (1 - 2 * v));
      px[i + 1] = clamp(v + g * (1 - 2 * v));
      px[i + 2] = clamp(v + b * (1 - 2 * v));
    } else if (fn === 'opacity') {
      px[i + 3] = clamp(px[i + 3] * v);
    }
  }
}

// Gaussian blur of float RGBA (non-premultiplied) of w x h; returns the result.
function blurStep(px, w, h, sigma) {
  if (!(sigma > 0) || !w || !h) return px;
  const pre = new Float32Array(px.length);
  for (let i = 0; i < px.length; i += 4) {
    const a = px[i + 3];
    pre[i] = px[i] * a;
    pre[i + 1] = px[i + 1] * a;
    pre[i + 2] = px[i + 2] * a;
    pre[i + 3] = a;
  }
  const done = blurPremultiplied(pre, w, h, sigma);
  for (let i = 0; i < done.length; i += 4) {
    const a = done[i + 3];
    if (a > 1e-7) {
      done[i] = Math.min(1, done[i] / a);
      done[i + 1] = Math.min(1, done[i + 1] / a);
      done[i + 2] = Math.min(1, done[i + 2] / a);
      done[i + 3] = Math.min(1, a);
    } else {
      done[i] = done[i + 1] = done[i + 2] = done[i + 3] = 0;
    }
  }
  return done;
}

// Runs a parsed filter list over RGBA bytes of w x h; returns new bytes.
export function applyFilterList(data, w, h, list) {
  let px = new Float32Array(data.length);
  for (let i = 0; i < data.length; i++) px[i] = data[i] / 255;
  for (const { fn, value } of list) {
    if (fn === 'blur') px = blurStep(px, w, h, value);
    else colourStep(px, fn, value);
  }
  const out = new Uint8ClampedArray(data.length);
  for (let i = 0; i < px.length; i += 4) {
    // fully transparent pixels carry no colour
    if (px[i + 3] * 255 < 0.5) continue;
    out[i] = px[i] * 255;
    out[i + 1] = px[i + 1] * 255;
    out[i + 2] = px[i + 2] * 255;
    out[i + 3] = px[i + 3] * 255;
  }
  return out;
}

// Filters RGBA bytes through a CSS filter value; null when the value is one
// the canvas would reject (the caller then leaves the pixels as they were).
export function filterPixels(data, w, h, css) {
  const list = parseFilterList(css);
  if (list === null) return null;
  return applyFilterList(data, w, h, list);
}

// Pixel arithmetic shared by the filters. A raster here is {data, width,
// height} with straight (not premultiplied) RGBA bytes, rows top to bottom, as
// ImageData holds them. Storing into a Uint8ClampedArray is the channel rule
// the filters rely on: NaN stores 0, values are clamped to 0..255 and an exact
// half goes to the even neighbour.

// The nearest integer, an exact half going up (round(-2.5) = -2).
export const roundHalfUp = (x) => Math.floor(x + 0.5);

// Perceived brightness of an RGB triple on 0..255 values.
export const luma = (r, g, b) => 0.299 * r + 0.587 * g + 0.114 * b;

// A blank raster of w x h.
export function blankRaster(width, height) {
  return { data: new Uint8ClampedArray(width * height * 4), width, height };
}

// A copy of `source` whose bytes fn(data, width, height) rewrites in place.
export function pixelMap(source, fn) {
  const out = { data: new Uint8ClampedArray(source.data), width: source.width, height: source.height };
  fn(out.data, out.width, out.height);
  return out;
}

// Rows worked at a time by inBands: a share of the layer that takes a few
// milliseconds.
const BAND_PIXELS = 1 << 18;

// fn(raster) over src a band of rows at a time, as a generator yielding the
// share done after each band: for filters that read no pixel but their own,
// so that a big layer is worked in slices. A filter that draws nothing at
// random gives the same result as over the whole raster.
export function* inBands(src, fn) {
  const { width: w, height: h } = src;
  const out = { data: new Uint8ClampedArray(src.data.length), width: w, height: h };
  const rows = Math.max(1, Math.floor(BAND_PIXELS / Math.max(1, w)));
  for (let y0 = 0; y0 < h; y0 += rows) {
    const y1 = Math.min(h, y0 + rows);
    const band = { data: src.data.subarray(y0 * w * 4, y1 * w * 4), width: w, height: y1 - y0 };
    out.data.set(fn(band).data, y0 * w * 4);
    yield y1 / h;
  }
  return out;
}

// A 256-entry table from fn(i), each entry stored by the channel rule.
export function makeLut(fn) {
  const lut = new Uint8ClampedArray(256);
  for (let i = 0; i < 256; i++) lut[i] = fn(i);
  return lut;
}

// Replaces R, G and B of every pixel by the table entry at its old value.
export function lutMap(source, lut) {
  return pixelMap(source, (d) => {
    for (let i = 0; i < d.length; i += 4) {
      d[i] = lut[d[i]];
      d[i + 1] = lut[d[i + 1]];
      d[i + 2] = lut[d[i + 2]];
    }
  });
}

// [r, g, b] of a "#rrggbb" colour.
export function hexRgb(hex) {
  const n = parseInt(String(hex).slice(1, 7), 16) || 0;
  return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
}

// Hue, saturation and lightness (fractions 0..1) of 0..255 values.
export function rgb2hsl(r, g, b) {
  r /= 255; g /= 255; b /= 255;
  const mx = Math.max(r, g, b);
  const mn = Math.min(r, g, b);
  const l = (mx + mn) / 2;
  if (mx === mn) return [0, 0, l];
  const d = mx - mn;
  const s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
  let h;
  if (mx === r) h = (g - b) / d + (g < b ? 6 : 0);
  else if (mx === g) h = (b - r) / d + 2;
  else h = (r - g) / d + 4;
  return [h / 6, s, l];
}

// One channel of hsl2rgb at hue offset t.
function hueChannel(p, q, t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1 / 6) return p + (q - p) * 6 * t;
  if (t < 1 / 2) return q;
  if (t < 2 / 3) return p + (q - p) * (2 / 3 - t) * 6;
  return p;
}

// 0..255 (unrounded) values of a hue, saturation and lightness.
export function hsl2rgb(h, s, l) {
  if (s === 0) return [l * 255, l * 255, l * 255];
  const q = l < 0.5 ? l * (1 + s) : l + s - l * s;
  const p = 2 * l - q;
  return [hueChannel(p, q, h + 1 / 3) * 255, hueChannel(p, q, h) * 255, hueChannel(p, q, h - 1 / 3) * 255];
}

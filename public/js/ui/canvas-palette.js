// Picking a palette from the picture's own colours: the sample size, then the
// GIF quantizer's colours taken most used first, skipping any too close to
// one already picked, shown in hue order. Pure: pixels in, colours out.
import { quantize } from '../features/gif.js';
import { rgbToHex, rgbToHsv } from '../core/colour.js';

export const SAMPLE_SIDE = 200;   // the sample's longer side at most, in pixels
export const NEAR = 40;           // colours at most this far apart (|Δr|+|Δg|+|Δb|) count as one

// The sample raster's size for a picture of w x h: scaled so that its longer
// side is at most 200 pixels, never enlarged.
export function sampleSize(w, h) {
  const s = Math.min(1, SAMPLE_SIDE / Math.max(w, h, 1));
  return { width: Math.max(1, Math.ceil(w * s)), height: Math.max(1, Math.ceil(h * s)) };
}

// Up to n colours ("#rrggbb") of straight RGBA pixels: quantized; the
// colours ordered by how many pixels use them (ties in order of first
// appearance); a colour is picked when it is more than 40 away from every one
// picked before; the picked ones sorted by hue (greys at 0), ties kept in order.
export function canvasColours(rgba, n) {
  const { palette, indices } = quantize(rgba);
  const counts = new Map();   // insertion order is the order of first appearance
  for (let p = 0; p < indices.length; p++) {
    const k = indices[p];
    if (k) counts.set(k, (counts.get(k) ?? 0) + 1);
  }
  const ranked = [...counts].sort((a, b) => b[1] - a[1]);
  const picked = [];
  for (const [k] of ranked) {
    if (picked.length >= n) break;
    const c = palette[k];
    const far = picked.every((q) => Math.abs(q[0] - c[0]) + Math.abs(q[1] - c[1]) + Math.abs(q[2] - c[2]) > NEAR);
    if (far) picked.push(c);
  }
  return picked
    .map((c) => ({ hex: rgbToHex(c[0], c[1], c[2]), hue: rgbToHsv(c[0], c[1], c[2])[0] }))
    .sort((a, b) => a.hue - b.hue)
    .map((c) => c.hex);
}

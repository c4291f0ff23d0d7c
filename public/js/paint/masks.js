// Pixel masks: one byte per document pixel, row by row, 1 = set.
// The byte functions are pure (tested under node); the canvas functions at
// the bottom turn masks into selection paths, edge bitmaps and fill canvases.
import { newCanvas } from '../core/canvas.js';
import { hexToRgb } from '../core/colour.js';

// The four-pixel diagonal dash colours of the edge bitmap, as little-endian RGBA words.
const EDGE_BLACK = 0xff000000;
const EDGE_WHITE = 0xffffffff;

// Row runs of set pixels: {runs: Int32Array of (y, a, b) triples with a..b-1 set, count, x, y, w, h}; null when empty.
export function maskRuns(mask, w, h) {
  let buf = new Int32Array(3 * 1024);
  let n = 0;
  let left = w, right = 0, top = -1, bottom = 0;
  for (let y = 0; y < h; y++) {
    const row = y * w;
    let x = 0;
    while (x < w) {
      if (mask[row + x] === 0) { x++; continue; }
      const a = x;
      while (x < w && mask[row + x] !== 0) x++;
      if (n + 3 > buf.length) {
        const grown = new Int32Array(buf.length * 2);
        grown.set(buf);
        buf = grown;
      }
      buf[n++] = y; buf[n++] = a; buf[n++] = x;
      if (a < left) left = a;
      if (x > right) right = x;
      if (top < 0) top = y;
      bottom = y + 1;
    }
  }
  if (n === 0) return null;
  return { runs: buf.subarray(0, n), count: n / 3, x: left, y: top, w: right - left, h: bottom - top };
}

// Row runs merged into rectangles: a run repeated unchanged on the rows below (the whole row's
// run list being the same) grows one rectangle downwards. Int32Array of (x, y, w, h) quadruples.
export function runRects(runs) {
  const out = new Int32Array((runs.length / 3) * 4);
  let n = 0;
  let prevStart = 0, prevCount = 0, prevY = -2, prevRect = 0;
  let i = 0;
  while (i < runs.length) {
    const y = runs[i];
    let j = i;
    while (j < runs.length && runs[j] === y) j += 3;
    const count = (j - i) / 3;
    let same = y === prevY + 1 && count === prevCount;
    for (let k = 0; same && k < count; k++) {
      same = runs[i + k * 3 + 1] === runs[prevStart + k * 3 + 1] && runs[i + k * 3 + 2] === runs[prevStart + k * 3 + 2];
    }
    if (same) {
      for (let k = 0; k < count; k++) out[prevRect + k * 4 + 3]++;
    } else {
      prevRect = n;
      for (let k = i; k < j; k += 3) {
        out[n++] = runs[k + 1]; out[n++] = y; out[n++] = runs[k + 2] - runs[k + 1]; out[n++] = 1;
      }
    }
    prevStart = i; prevCount = count; prevY = y;
    i = j;
  }
  return out.subarray(0, n);
}

// The edge bitmap as RGBA bytes: selected pixels next to an unselected one (or the canvas edge),
// white where floor((x + y) / 4) is odd, black where even; everything else transparent.
export function maskEdgePixels(mask, w, h) {
  const out = new Uint8ClampedArray(w * h * 4);
  const px = new Uint32Array(out.buffer);
  for (let y = 0; y < h; y++) {
    const row = y * w;
    const top = y === 0, bottom = y === h - 1;
    for (let x = 0; x < w; x++) {
      const i = row + x;
      if (mask[i] === 0) continue;
      if (top || bottom || x === 0 || x === w - 1 ||
          mask[i - 1] === 0 || mask[i + 1] === 0 || mask[i - w] === 0 || mask[i + w] === 0) {
        px[i] = ((x + y) >> 2) & 1 ? EDGE_WHITE : EDGE_BLACK;
      }
    }
  }
  return out;
}

// Grows a mask by n four-connected passes (n <= 0 gives a copy); each pass reads only the pass before.
// `into`, another array of the mask's length, receives the result instead of a new one.
// `box` {x, y, w, h}, when given, holds every set pixel: one pass looks only around it.
export function growMask(mask, w, h, n, into = null, box = null) {
  const out = into && into !== mask && into.length === mask.length ? (into.set(mask), into) : Uint8Array.from(mask);
  if (!(n > 0) || w === 0 || h === 0) return out;
  if (n === 1) return growOnce(mask, out, w, h, box || { x: 0, y: 0, w, h });
  // n passes of four-neighbour growth reach exactly the pixels within city-block distance n,
  // so two chamfer sweeps give any n at the cost of about two passes.
  const far = Math.min(n + 1, 65535);
  const d = new Uint16Array(w * h);
  for (let y = 0; y < h; y++) {
    const row = y * w;
    for (let x = 0; x < w; x++) {
      const i = row + x;
      if (mask[i] !== 0) continue;
      let v = far;
      if (x > 0 && d[i - 1] + 1 < v) v = d[i - 1] + 1;
      if (y > 0 && d[i - w] + 1 < v) v = d[i - w] + 1;
      d[i] = v;
    }
  }
  for (let y = h - 1; y >= 0; y--) {
    const row = y * w;
    for (let x = w - 1; x >= 0; x--) {
      const i = row + x;
      let v = d[i];
      if (v === 0) continue;
      if (x < w - 1 && d[i + 1] + 1 < v) v = d[i + 1] + 1;
      if (y < h - 1 && d[i + w] + 1 < v) v = d[i + w] + 1;
      d[i] = v;
      if (v <= n) out[i] = 1;
    }
  }
  return out;
}

// One growth pass from src into out (a copy of src), over the box grown by a pixel.
function growOnce(src, out, w, h, box) {
  const x0 = Math.max(0, box.x - 1), x1 = Math.min(w, box.x + box.w + 1);
  const y0 = Math.max(0, box.y - 1), y1 = Math.min(h, box.y + box.h + 1);
  for (let y = y0; y < y1; y++) {
    const row = y * w;
    for (let x = x0; x < x1; x++) {
      const i = row + x;
      if (src[i] !== 0) continue;
      if ((x > 0 && src[i - 1] !== 0) || (x < w - 1 && src[i + 1] !== 0) ||
          (y > 0 && src[i - w] !== 0) || (y < h - 1 && src[i + w] !== 0)) out[i] = 1;
    }
  }
  return out;
}

// Grows (n > 0) or shrinks (n < 0) a mask by |n| pixels; shrinking grows the unselected part.
export function growOrShrink(mask, w, h, n) {
  if (n >= 0) return growMask(mask, w, h, n);
  return invertMask(growMask(invertMask(mask), w, h, -n));
}

// A new mask with every byte flipped (0 <-> 1).
export function invertMask(mask) {
  const out = new Uint8Array(mask.length);
  for (let i = 0; i < mask.length; i++) out[i] = mask[i] === 0 ? 1 : 0;
  return out;
}

// Mask bytes from RGBA bytes: 1 where alpha is at least 128.
export function alphaToMask(data) {
  const n = data.length >> 2;
  const out = new Uint8Array(n);
  for (let i = 0, j = 3; i < n; i++, j += 4) out[i] = data[j] >= 128 ? 1 : 0;
  return out;
}

// RGBA bytes opaque in (r, g, b) where the mask is set, transparent elsewhere.
export function maskToPixels(mask, r, g, b) {
  const out = new Uint8ClampedArray(mask.length * 4);
  const px = new Uint32Array(out.buffer);
  const word = (0xff000000 | (b << 16) | (g << 8) | r) >>> 0;
  for (let i = 0; i < mask.length; i++) if (mask[i] !== 0) px[i] = word;
  return out;
}

// ---- canvas glue (browser only) ----

// Reads a canvas's pixels back as RGBA bytes.
export function readPixels(c) {
  return c.getContext('2d', { willReadFrequently: true }).getImageData(0, 0, c.width, c.height).data;
}

// A canvas of w by h holding the given RGBA bytes.
function pixelsCanvas(data, w, h) {
  const c = newCanvas(w, h, { willReadFrequently: true });
  if (w > 0 && h > 0) c.getContext('2d').putImageData(new ImageData(data, w, h), 0, 0);
  return c;
}

// The mask bytes of a mask canvas (alpha >= 128 counts as selected).
export function canvasToMask(c) {
  return alphaToMask(readPixels(c));
}

// A selection {path, x, y, w, h} made of one-pixel-high row runs, or null when nothing is selected.
export function maskToSel(c) {
  return maskBytesToSel(canvasToMask(c), c.width, c.height);
}

// The same from mask bytes already read.
export function maskBytesToSel(mask, w, h) {
  const r = maskRuns(mask, w, h);
  if (!r) return null;
  // Row runs, with runs repeated on the rows below merged into taller rectangles: the same pixels.
  const path = new Path2D();
  const rects = runRects(r.runs);
  for (let i = 0; i < rects.length; i += 4) path.rect(rects[i], rects[i + 1], rects[i + 2], rects[i + 3]);
  return { path, x: r.x, y: r.y, w: r.w, h: r.h };
}

// The edge bitmap canvas of a mask canvas (the striped boundary of a mask selection).
export function maskEdge(c) {
  return maskBytesEdge(canvasToMask(c), c.width, c.height);
}

// The same from mask bytes already read.
export function maskBytesEdge(mask, w, h) {
  return pixelsCanvas(maskEdgePixels(mask, w, h), w, h);
}

// Up to this many rectangles a mask is drawn rectangle by rectangle (cheap for large plain
// areas); beyond it the pixels are written through a canvas in one go.
const RECT_DRAW_LIMIT = 16384;

// A drawing of the mask's set pixels in a colour onto any context (clip, alpha and operation as
// the caller set them; the rectangles never overlap, so each pixel is painted once), and the box
// of the set pixels. Null when nothing is set.
export function maskPainter(mask, w, h, colour = '#000000') {
  const r = maskRuns(mask, w, h);
  if (!r) return null;
  const box = { x: r.x, y: r.y, w: r.w, h: r.h };
  const rects = runRects(r.runs);
  if (rects.length / 4 > RECT_DRAW_LIMIT) {
    const [cr, cg, cb] = hexToRgb(colour);
    const c = pixelsCanvas(maskToPixels(mask, cr, cg, cb), w, h);
    return { box, draw: (ctx) => ctx.drawImage(c, 0, 0) };
  }
  return {
    box,
    draw(ctx) {
      ctx.fillStyle = colour;
      for (let i = 0; i < rects.length; i += 4) ctx.fillRect(rects[i], rects[i + 1], rects[i + 2], rects[i + 3]);
    },
  };
}

// A w by h canvas opaque in the colour ("#rrggbb", default black) where the mask is set.
export function maskCanvas(mask, w, h, colour = '#000000') {
  const c = newCanvas(w, h, { willReadFrequently: true });
  const p = maskPainter(mask, w, h, colour);
  if (p) p.draw(c.getContext('2d'));
  return c;
}

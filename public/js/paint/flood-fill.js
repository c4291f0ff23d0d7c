// Flood fill for the bucket and the magic wand: a four-connected span fill
// over RGBA pixels. floodMaskData is pure (tested under node); floodMask reads a canvas.

// The mask (one byte per pixel, 1 = inside) of the area four-connected to (x0, y0) whose
// pixels differ from the seed's by at most tolerance x 2.55 in each channel, alpha included.
// Colours are compared premultiplied by their alpha, so a faint edge of light line art counts
// as nearly transparent by how little it covers, and every fully transparent pixel is alike.
// data: non-premultiplied RGBA bytes of a w by h picture; tolerance: percentage 0..100.
// `into`, a w x h byte array, is cleared and used as the mask instead of a new one.
// `area`, an object, receives the box {x, y, w, h} and the count of the filled pixels.
export function floodMaskData(data, w, h, x0, y0, tolerance, into = null, area = null) {
  const mask = into && into.length === w * h ? into.fill(0) : new Uint8Array(w * h);
  let left = w, right = -1, top = h, bottom = -1, count = 0;
  const tell = () => {
    if (area) Object.assign(area, { x: left, y: top, w: Math.max(0, right + 1 - left), h: Math.max(0, bottom + 1 - top), count });
    return mask;
  };
  x0 = Math.floor(x0); y0 = Math.floor(y0);
  if (!(x0 >= 0 && y0 >= 0 && x0 < w && y0 < h)) return tell();
  const px = new Uint32Array(data.buffer, data.byteOffset, w * h);
  const target = px[y0 * w + x0];
  // tolerance x 255 / 100 rather than x 2.55: exact for whole percentages (20 -> 51, 100 -> 255).
  const tol = Math.max(0, tolerance) * 255 / 100;
  const ta = target >>> 24;
  // Premultiplied channels scaled by 255 (colour x alpha), compared against tol x 255.
  const tr = (target & 255) * ta, tg = ((target >>> 8) & 255) * ta, tb = ((target >>> 16) & 255) * ta;
  const lim = tol * 255;
  // Whether pixel i is unmarked and matches the seed colour.
  const open = (i) => {
    if (mask[i] !== 0) return false;
    const p = px[i];
    if (p === target) return true;
    const a = p >>> 24;
    if (Math.abs(a - ta) > tol) return false;
    if (Math.abs((p & 255) * a - tr) > lim) return false;
    if (Math.abs(((p >>> 8) & 255) * a - tg) > lim) return false;
    return Math.abs(((p >>> 16) & 255) * a - tb) <= lim;
  };

  // Span filling: each entry (x1, x2, y, dy) asks to fill row y from x1 to x2, reached from row
  // y - dy. Runs are marked as they are found and only the parts of a neighbour row not already
  // covered by the run that came from it are queued, so each pixel is tested about once.
  let stack = new Int32Array(4096);
  let sp = 0;
  const push = (a, b, y, dy) => {
    if (y < 0 || y >= h) return;
    if (sp + 4 > stack.length) {
      const grown = new Int32Array(stack.length * 2);
      grown.set(stack);
      stack = grown;
    }
    stack[sp++] = a; stack[sp++] = b; stack[sp++] = y; stack[sp++] = dy;
  };
  push(x0, x0, y0, 1);
  push(x0, x0, y0 - 1, -1);
  while (sp > 0) {
    const dy = stack[--sp];
    const y = stack[--sp];
    const x2 = stack[--sp];
    let x1 = stack[--sp];
    const row = y * w;
    let x = x1;
    if (open(row + x)) {
      // the run reaches left past the span: mark it, and look back at the row it came from
      while (x > 0 && open(row + x - 1)) { x--; mask[row + x] = 1; }
      if (x < x1) push(x, x1 - 1, y - dy, -dy);
    }
    while (x1 <= x2) {
      while (x1 < w && open(row + x1)) { mask[row + x1] = 1; x1++; }
      if (x1 > x) {
        push(x, x1 - 1, y + dy, dy);
        count += x1 - x;
        if (x < left) left = x;
        if (x1 - 1 > right) right = x1 - 1;
        if (y < top) top = y;
        if (y > bottom) bottom = y;
      }
      // past the span's right end the run also borders the row it came from
      if (x1 - 1 > x2) push(x2 + 1, x1 - 1, y - dy, -dy);
      x1++;
      while (x1 < x2 && !open(row + x1)) x1++;
      x = x1;
    }
  }
  return tell();
}

// floodMask over a canvas: reads its pixels once and fills from (x0, y0).
export function floodMask(source, x0, y0, tolerance) {
  const w = source.width, h = source.height;
  const data = source.getContext('2d', { willReadFrequently: true }).getImageData(0, 0, w, h).data;
  return floodMaskData(data, w, h, x0, y0, tolerance);
}

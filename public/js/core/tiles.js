// Tile diffing for pixel history: compares a raster before and after an edit
// in square tiles and keeps only the tiles that differ, so an undo step of a
// small brush dab on a big canvas holds kilobytes instead of two whole copies.
// Pure: RGBA byte arrays (Uint8ClampedArray or Uint8Array) in, plain objects out.

// Side of a tile in pixels. Small enough that a brush dab touches few tiles,
// large enough that the per-tile bookkeeping stays negligible.
export const TILE = 64;

// Bookkeeping bytes counted for each kept tile (record, two array headers).
export const TILE_OVERHEAD = 96;

// A Uint32 view over whole pixels of an RGBA byte array (no copy).
function pixels32(bytes) {
  if (bytes.byteOffset % 4 === 0) return new Uint32Array(bytes.buffer, bytes.byteOffset, bytes.length >> 2);
  return new Uint32Array(Uint8Array.from(bytes).buffer); // unaligned view: copy once
}

// True when the w x h block at (x, y) differs between two rasters of width `width`.
function blockDiffers(a32, b32, width, x, y, w, h) {
  for (let row = y; row < y + h; row++) {
    const start = row * width + x;
    const end = start + w;
    for (let i = start; i < end; i++) if (a32[i] !== b32[i]) return true;
  }
  return false;
}

// True when every pixel of the w x h block at (x, y) is fully transparent zero.
function blockBlank(a32, width, x, y, w, h) {
  for (let row = y; row < y + h; row++) {
    const start = row * width + x;
    const end = start + w;
    for (let i = start; i < end; i++) if (a32[i] !== 0) return false;
  }
  return true;
}

// Copies the w x h block at (x, y) of an RGBA raster of width `width` into a new array.
export function extractBlock(bytes, width, x, y, w, h) {
  const out = new Uint8ClampedArray(w * h * 4);
  for (let row = 0; row < h; row++) {
    const src = ((y + row) * width + x) * 4;
    out.set(bytes.subarray(src, src + w * 4), row * w * 4);
  }
  return out;
}

// Writes a w x h RGBA block (null for a blank one) into a raster of width `width` at (x, y).
export function writeBlock(bytes, width, block, x, y, w, h) {
  for (let row = 0; row < h; row++) {
    const dst = ((y + row) * width + x) * 4;
    if (block) bytes.set(block.subarray(row * w * 4, (row + 1) * w * 4), dst);
    else bytes.fill(0, dst, dst + w * 4);
  }
}

// Calls fn(x, y, w, h) for each tile of a width x height raster, row by row;
// tiles at the right and bottom edges may be smaller.
function forEachTile(width, height, tile, fn) {
  for (let y = 0; y < height; y += tile) {
    const h = Math.min(tile, height - y);
    for (let x = 0; x < width; x += tile) fn(x, y, Math.min(tile, width - x), h);
  }
}

// Compares two rasters of width x height pixels tile by tile and returns the
// changed tiles: [{x, y, w, h, before, after}] with x, y in the coordinates of
// the surface the rasters came from (`origin` is where the rasters' top-left
// corner lies on it). Tiles at the right and bottom edges may be smaller. A
// side that is wholly transparent is kept as null, not as a block of zeros
// (a fill of an empty layer or a clear then keeps half the bytes).
export function diffTiles(before, after, width, height, origin = { x: 0, y: 0 }, tile = TILE) {
  if (before.length !== width * height * 4 || after.length !== width * height * 4) {
    throw new Error(`diffTiles: rasters must hold ${width} x ${height} RGBA pixels`);
  }
  const a32 = pixels32(before);
  const b32 = pixels32(after);
  const tiles = [];
  forEachTile(width, height, tile, (x, y, w, h) => {
    if (!blockDiffers(a32, b32, width, x, y, w, h)) return;
    tiles.push({
      x: origin.x + x,
      y: origin.y + y,
      w,
      h,
      before: blockBlank(a32, width, x, y, w, h) ? null : extractBlock(before, width, x, y, w, h),
      after: blockBlank(b32, width, x, y, w, h) ? null : extractBlock(after, width, x, y, w, h),
    });
  });
  return tiles;
}

// Fills the pixels a mask sets (any non-zero byte, one per pixel) with one
// RGBA value in a width x height raster, in place, and returns the tiles
// that changed ([{x, y, w, h, before, after}] on the 64-pixel grid, blank
// sides null as diffTiles keeps them), their bounds (null when none
// changed) and whether the mask sets any pixel. The raster the fill was
// worked out from serves as "before", so nothing is compared or read again.
export function fillMaskTiles(bytes, width, height, mask, rgba, tile = TILE) {
  const px = pixels32(bytes);
  const value = new Uint32Array(Uint8Array.from(rgba).buffer)[0];
  const tiles = [];
  const solid = new Map(); // w x h -> a block wholly of the colour
  let any = false;
  forEachTile(width, height, tile, (x, y, w, h) => {
    let set = false, changes = false;
    for (let row = y; row < y + h && !changes; row++) {
      for (let i = row * width + x, end = i + w; i < end; i++) {
        if (!mask[i]) continue;
        set = true;
        if (px[i] !== value) { changes = true; break; }
      }
    }
    any = any || set;
    if (!changes) return;
    const before = blockBlank(px, width, x, y, w, h) ? null : extractBlock(bytes, width, x, y, w, h);
    let full = true;
    for (let row = y; row < y + h; row++) {
      for (let i = row * width + x, end = i + w; i < end; i++) {
        if (mask[i]) px[i] = value;
        else if (full && px[i] !== value) full = false;
      }
    }
    // the tile holds at least one filled pixel, so it is blank only when erased whole
    const blank = full && value === 0;
    // tiles wholly of the colour share one block: no side is ever written to
    let after = null;
    if (!blank && full) {
      const key = w * 65536 + h;
      if (!solid.has(key)) solid.set(key, extractBlock(bytes, width, x, y, w, h));
      after = solid.get(key);
    } else if (!blank) after = extractBlock(bytes, width, x, y, w, h);
    tiles.push({ x, y, w, h, before, after });
  });
  return { tiles, box: tilesBounds(tiles), any };
}

// The tiles of a width x height RGBA raster that hold any pixel that is not
// fully transparent: [{x, y, w, h}], in the raster's own coordinates.
export function occupiedTiles(bytes, width, height, tile = TILE) {
  const a32 = pixels32(bytes);
  const out = [];
  forEachTile(width, height, tile, (x, y, w, h) => {
    if (!blockBlank(a32, width, x, y, w, h)) out.push({ x, y, w, h });
  });
  return out;
}

// Bytes a list of tiles keeps alive: both copies plus bookkeeping.
export function tilesBytes(tiles) {
  let n = 0;
  const seen = new Set(); // a block several tiles share counts once
  const size = (a) => (a && !seen.has(a) ? (seen.add(a), a.byteLength) : 0);
  for (const t of tiles) n += size(t.before) + size(t.after) + TILE_OVERHEAD;
  return n;
}

// Writes one side ("before" or "after") of the tiles into a whole raster of
// width `width`, as undo ("before") or redo ("after") does.
export function applyTiles(bytes, width, tiles, side) {
  for (const t of tiles) writeBlock(bytes, width, t[side], t.x, t.y, t.w, t.h);
}

// The smallest rectangle holding every tile, or null for no tiles.
export function tilesBounds(tiles) {
  if (!tiles.length) return null;
  let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
  for (const t of tiles) {
    x0 = Math.min(x0, t.x); y0 = Math.min(y0, t.y);
    x1 = Math.max(x1, t.x + t.w); y1 = Math.max(y1, t.y + t.h);
  }
  return { x: x0, y: y0, w: x1 - x0, h: y1 - y0 };
}

// The smallest rectangle {x, y, w, h} holding both a and b; either may be null.
export function unionRect(a, b) {
  if (!a) return b;
  if (!b) return a;
  const x = Math.min(a.x, b.x);
  const y = Math.min(a.y, b.y);
  return { x, y, w: Math.max(a.x + a.w, b.x + b.w) - x, h: Math.max(a.y + a.h, b.y + b.h) - y };
}

// Clips a rectangle {x, y, w, h} (fractional allowed) to a width x height
// surface, grown outward to whole pixels; null when nothing is left.
export function clipRect(rect, width, height) {
  const x0 = Math.max(0, Math.floor(rect.x));
  const y0 = Math.max(0, Math.floor(rect.y));
  const x1 = Math.min(width, Math.ceil(rect.x + rect.w));
  const y1 = Math.min(height, Math.ceil(rect.y + rect.h));
  if (x1 <= x0 || y1 <= y0) return null;
  return { x: x0, y: y0, w: x1 - x0, h: y1 - y0 };
}

// The free transform box's maths, free of the DOM: where its corners and
// handles are, which zone a point is in, what a drag does to the box, the
// read-out, and the box of a raster's drawn pixels. A box is {w, h, cx, cy,
// sx, sy, rot}: the lifted size, its centre in document pixels, the scales
// (negative mirrors an axis) and the turn in radians (clockwise on screen).

export const MIN_SCALE = 0.01;
export const HANDLE_REACH = 10;     // screen pixels from a handle that still grab it
export const ROT_STEP = Math.PI / 12; // Shift turns in 15-degree steps

// Where the box's own frame point (x, y) lands in the document.
export function framePoint(t, x, y) {
  const px = x * t.sx, py = y * t.sy;
  const c = Math.cos(t.rot), s = Math.sin(t.rot);
  return { x: t.cx + px * c - py * s, y: t.cy + px * s + py * c };
}

// The four corners: top left, top right, bottom right, bottom left of the frame.
export function tfCorners(t) {
  const w = t.w / 2, h = t.h / 2;
  return [[-w, -h], [w, -h], [w, h], [-w, h]].map(([x, y]) => framePoint(t, x, y));
}

// The eight handles {hx, hy, x, y}: hx then hy over -1, 0, 1, leaving out the centre.
export function tfHandles(t) {
  const out = [];
  for (const hx of [-1, 0, 1]) {
    for (const hy of [-1, 0, 1]) {
      if (hx === 0 && hy === 0) continue;
      out.push({ hx, hy, ...framePoint(t, (hx * t.w) / 2, (hy * t.h) / 2) });
    }
  }
  return out;
}

// A document point in the box's frame: moved to the centre and turned back (still scaled).
export function toLocal(t, p) {
  const dx = p.x - t.cx, dy = p.y - t.cy;
  const c = Math.cos(-t.rot), s = Math.sin(-t.rot);
  return { x: dx * c - dy * s, y: dx * s + dy * c };
}

// The zone under a document point at a view scale: a handle ({kind: 'scale', hx, hy}),
// inside the box ('move') or anywhere else ('rotate'); null without a box.
export function tfZone(t, p, viewScale) {
  if (!t) return null;
  for (const h of tfHandles(t)) {
    if (Math.hypot(h.x - p.x, h.y - p.y) * viewScale < HANDLE_REACH) return { kind: 'scale', hx: h.hx, hy: h.hy };
  }
  const l = toLocal(t, p);
  if (Math.abs(l.x) <= Math.abs((t.w / 2) * t.sx) && Math.abs(l.y) <= Math.abs((t.h / 2) * t.sy)) return { kind: 'move' };
  return { kind: 'rotate' };
}

// The pointer shape over a zone.
export function zoneCursor(zone) {
  if (!zone) return 'default';
  if (zone.kind === 'move') return 'move';
  if (zone.kind === 'rotate') return 'alias';
  return 'nwse-resize';
}

// A turn rounded to the nearest 15 degrees counted from no turn.
export function snapTurn(rot) {
  return Math.round(rot / ROT_STEP) * ROT_STEP;
}

// A scale held away from zero: below the floor it becomes the floor with its sign (zero counts as positive).
export function floorScale(s) {
  return Math.abs(s) < MIN_SCALE ? (s < 0 ? -MIN_SCALE : MIN_SCALE) : s;
}

// The box after dragging from `from` to `to` in a zone, given the box at the press.
// Handles keep the opposite handle in place; on a mirrored axis the mirroring
// stays until the handle crosses the anchor. Returns {cx, cy, sx, sy, rot}.
export function dragBox(t0, zone, from, to, shift = false) {
  const out = { cx: t0.cx, cy: t0.cy, sx: t0.sx, sy: t0.sy, rot: t0.rot };
  if (!zone) return out;
  if (zone.kind === 'move') {
    out.cx = t0.cx + (to.x - from.x);
    out.cy = t0.cy + (to.y - from.y);
    return out;
  }
  if (zone.kind === 'rotate') {
    const a0 = Math.atan2(from.y - t0.cy, from.x - t0.cx);
    const rot = t0.rot + Math.atan2(to.y - t0.cy, to.x - t0.cx) - a0;
    out.rot = shift ? snapTurn(rot) : rot;
    return out;
  }
  const { hx, hy } = zone;
  const anchor = framePoint(t0, (-hx * t0.w) / 2, (-hy * t0.h) / 2);
  const c = Math.cos(-t0.rot), s = Math.sin(-t0.rot);
  const dx = to.x - anchor.x, dy = to.y - anchor.y;
  const lx = dx * c - dy * s, ly = dx * s + dy * c;
  let sx = hx ? (lx * hx) / t0.w : t0.sx;
  let sy = hy ? (ly * hy) / t0.h : t0.sy;
  if (shift && hx && hy) {
    const rx = sx / t0.sx, ry = sy / t0.sy;
    const k = Math.max(Math.abs(rx), Math.abs(ry));
    sx = t0.sx * k * (rx < 0 ? -1 : 1);
    sy = t0.sy * k * (ry < 0 ? -1 : 1);
  }
  sx = floorScale(sx);
  sy = floorScale(sy);
  const ox = hx ? (hx * t0.w * sx) / 2 : 0;
  const oy = hy ? (hy * t0.h * sy) / 2 : 0;
  const rc = Math.cos(t0.rot), rs = Math.sin(t0.rot);
  out.sx = sx;
  out.sy = sy;
  out.cx = anchor.x + ox * rc - oy * rs;
  out.cy = anchor.y + ox * rs + oy * rc;
  return out;
}

// The options bar's read-out: magnitudes in percent and the turn in whole degrees (not wrapped).
export function readout(t) {
  const a = Math.round(Math.abs(t.sx) * 100);
  const b = Math.round(Math.abs(t.sy) * 100);
  const deg = Math.round((t.rot * 180) / Math.PI);
  return `W ${a}% · H ${b}% · ${deg}°`;
}

// The box {x, y, w, h} around points.
export function pointsBox(pts) {
  const xs = pts.map((p) => p.x), ys = pts.map((p) => p.y);
  const x = Math.min(...xs), y = Math.min(...ys);
  return { x, y, w: Math.max(...xs) - x, h: Math.max(...ys) - y };
}

// The smallest whole-pixel box {x, y, w, h} holding every pixel of RGBA bytes
// whose alpha is not 0, or null when there is none.
export function contentBBox(data, width, height) {
  let x0 = width, y0 = height, x1 = -1, y1 = -1;
  for (let y = 0; y < height; y++) {
    const row = y * width * 4;
    for (let x = 0; x < width; x++) {
      if (data[row + x * 4 + 3] === 0) continue;
      if (x < x0) x0 = x;
      if (x > x1) x1 = x;
      if (y < y0) y0 = y;
      if (y > y1) y1 = y;
    }
  }
  return x1 < 0 ? null : { x: x0, y: y0, w: x1 - x0 + 1, h: y1 - y0 + 1 };
}

// The rectangle a transform lifts: the selection's box on whole pixels
// (starting no further out than the canvas edge), or the drawn pixels' box.
// Null when there is nothing to lift.
export function liftRegion(sel, content) {
  const r = sel
    ? { x: Math.max(0, Math.floor(sel.x)), y: Math.max(0, Math.floor(sel.y)), w: Math.ceil(sel.w), h: Math.ceil(sel.h) }
    : content;
  return r && r.w >= 1 && r.h >= 1 ? r : null;
}

// Whether the box still puts the lifted pixels exactly where they came from.
export function isUnmoved(t, region) {
  return t.sx === 1 && t.sy === 1 && t.rot === 0
    && t.cx === region.x + t.w / 2 && t.cy === region.y + t.h / 2;
}

// The numbers of pictures coming in and of the document's size changes, free
// of the DOM: how much a picture is shrunk, the copied rectangle, Image size,
// the Canvas size anchors, Canvas expansion and the crop box.

export const SIDE_MIN = 16;
export const SIDE_MAX = 8000;
export const MARGIN_MAX = 4000;
export const TOO_BIG_MSG = 'That would be bigger than 8000 px';
export const MARGIN_MSG = 'Each margin is a whole number from 0 to 4000 px';

// Rounds halves up (-1.5 gives -1), as sizes and offsets do.
export function roundUp(v) {
  return Math.floor(v + 0.5);
}

// A typed side rounded and held to 16..8000 (not a number gives the fallback).
export function side(v, fallback) {
  const n = Number(v);
  if (!Number.isFinite(n)) return fallback;
  return Math.max(SIDE_MIN, Math.min(SIDE_MAX, roundUp(n)));
}

// The scale that fits a picture inside the canvas without ever enlarging it.
export function fitScale(w, h, docW, docH) {
  return Math.min(1, docW / w, docH / h);
}

// The rectangle a copy takes: the selection's box on whole pixels (it may
// reach past the canvas), or the whole canvas; null when it is under a pixel.
export function copyRect(sel, docW, docH) {
  const r = sel
    ? { x: Math.floor(sel.x), y: Math.floor(sel.y), w: Math.ceil(sel.w), h: Math.ceil(sel.h) }
    : { x: 0, y: 0, w: docW, h: docH };
  return r.w >= 1 && r.h >= 1 ? r : null;
}

// Image size: the new size from the typed width and height; with `keep` the
// height follows the width's proportion (the typed height is ignored).
export function imageSize(W, H, { w, h, keep }) {
  const nw = side(w, W);
  const nh = keep ? side((H * nw) / W, H) : side(h, H);
  return { w: nw, h: nh };
}

// Canvas size anchors: value, label and which way the slack goes on each axis (0 start, 0.5 centre, 1 end).
export const ANCHORS = [
  ['c', 'Centre', 0.5, 0.5],
  ['tl', 'Top left', 0, 0],
  ['t', 'Top', 0.5, 0],
  ['tr', 'Top right', 1, 0],
  ['l', 'Left', 0, 0.5],
  ['r', 'Right', 1, 0.5],
  ['bl', 'Bottom left', 0, 1],
  ['b', 'Bottom', 0.5, 1],
  ['br', 'Bottom right', 1, 1],
];

// Where the old W x H picture goes on a new w x h canvas for an anchor.
export function anchorOffset(anchor, W, H, w, h) {
  const a = ANCHORS.find((x) => x[0] === anchor) || ANCHORS[0];
  const at = (f, d) => (f === 0.5 ? roundUp(d / 2) : f * d);
  return { x: at(a[2], w - W), y: at(a[3], h - H) };
}

// Canvas expansion: the new size from four margins, or {error} when a margin
// is not a whole number of 0..4000 or a side would pass 8000.
export function expandSize(W, H, m) {
  const vals = [m.top, m.bottom, m.left, m.right].map(Number);
  if (vals.some((v) => !Number.isInteger(v) || v < 0 || v > MARGIN_MAX)) return { error: MARGIN_MSG };
  const [top, bottom, left, right] = vals;
  const w = W + left + right, h = H + top + bottom;
  if (w > SIDE_MAX || h > SIDE_MAX) return { error: TOO_BIG_MSG };
  return { w, h, x: left, y: top };
}

// The crop of a selection box: from where the box starts on whole pixels (no
// further out than the canvas edge), the box's own width and height cut at
// the canvas; a box starting outside thus keeps its size and reaches that much
// further in. Null when less than a pixel is left.
export function cropBox(sel, W, H) {
  const x = Math.max(0, Math.floor(sel.x));
  const y = Math.max(0, Math.floor(sel.y));
  const w = Math.min(W - x, Math.ceil(sel.w));
  const h = Math.min(H - y, Math.ceil(sel.h));
  return w >= 1 && h >= 1 ? { x, y, w, h } : null;
}

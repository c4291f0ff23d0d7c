// The selection: a path (clipped with the nonzero rule) with its bounding box, or a mask
// selection whose path is made of one-pixel-high row runs and which carries a striped edge
// bitmap. Every change replaces the whole record in state.sel, so a cached mask never
// outlives its path. The selection is not part of history.
import { state } from '../state.js';
import { emit } from '../core/signals.js';
import { newCanvas, copyCanvas } from '../core/canvas.js';
import { toast } from '../core/toast.js';
import { active, cv } from '../core/document.js';
import { pxOp } from '../core/history.js';
import { needEditable } from './tools/editable.js';
import {
  canvasToMask, maskBytesToSel, maskBytesEdge, maskCanvas, growOrShrink, alphaToMask,
} from './masks.js';

export const NO_SEL_MSG = 'Make a selection first';

// Mask canvases are read back whenever selections are combined.
const MASK_OPTS = { willReadFrequently: true };

// The document's size, or 0 x 0 without a document.
function docSize() {
  const d = state.doc;
  return d ? [d.width, d.height] : [0, 0];
}

// A blank document-sized mask canvas.
function blankMask() {
  const [w, h] = docSize();
  return newCanvas(w, h, MASK_OPTS);
}

// After every change of the selection: the overlay redraws, the options of
// Move and Select follow (signal "selection").
export function afterSelChange() {
  emit('selection');
}

// Replaces the selection record (null for none) and tells the page.
function setSel(s) {
  state.sel = s;
  afterSelChange();
}

// Clips a drawing context to the selection's path, when there is a selection.
export function clipSel(ctx) {
  if (state.sel) ctx.clip(state.sel.path, 'nonzero');
}

// The whole-pixel rectangle {x, y, w, h} holding everything a drawing clipped
// to selection s can reach: its box, which may be fractional, with a margin
// for the soft edge of a path. Null without a selection.
export function selReach(s = state.sel) {
  if (!s || !(s.w > 0 && s.h > 0)) return null;
  const x = Math.floor(s.x) - 2, y = Math.floor(s.y) - 2;
  return { x, y, w: Math.ceil(s.x + s.w) + 2 - x, h: Math.ceil(s.y + s.h) + 2 - y };
}

// The selection's mask canvas (black where selected): the kept one, or for a path
// selection the path filled once and cached. Null without a selection.
export function selMask() {
  const s = state.sel;
  if (!s) return null;
  if (!s.mask) {
    const m = blankMask();
    const ctx = m.getContext('2d');
    ctx.fillStyle = '#000000';
    ctx.fill(s.path, 'nonzero');
    s.mask = m;
  }
  return s.mask;
}

// A copy of the selection's mask, or a blank mask without a selection.
export function selMaskCopy() {
  const m = selMask();
  return m ? copyCanvas(m, MASK_OPTS) : blankMask();
}

// Makes a mask selection from mask bytes and the canvas they came from.
function setSelFromBytes(bytes, m) {
  const [w, h] = docSize();
  const s = maskBytesToSel(bytes, w, h);
  if (!s) { setSel(null); return; }
  s.mask = m;
  s.edge = maskBytesEdge(bytes, w, h);
  setSel(s);
}

// Sets the selection from a mask canvas (alpha >= 128 counts as selected); an empty
// mask leaves no selection.
export function setSelMask(m) {
  setSelFromBytes(canvasToMask(m), m);
}

// Sets the selection from mask bytes (1 = selected).
export function setSelBytes(bytes) {
  const [w, h] = docSize();
  setSelFromBytes(bytes, maskCanvas(bytes, w, h));
}

// Sets the selection from a path and its box {x, y, w, h}; mode "new", "add" or "sub".
// Adding or subtracting combines with the current selection's mask.
export function setSelPath(path, box, mode = 'new') {
  if (mode === 'new' || !state.sel) {
    if (mode === 'sub') return;
    setSel({ path, x: box.x, y: box.y, w: box.w, h: box.h });
    return;
  }
  const m = selMaskCopy();
  const ctx = m.getContext('2d');
  ctx.globalCompositeOperation = mode === 'sub' ? 'destination-out' : 'source-over';
  ctx.fillStyle = '#000000';
  ctx.fill(path, 'nonzero');
  setSelMask(m);
}

// Combines a mask canvas with the selection as the magic wand and select pen do:
// "new" replaces, "add" draws it over, "sub" cuts it out; "sub" without a selection does nothing.
export function combineSelMask(m, mode = 'new') {
  if (mode === 'new' || !state.sel) {
    if (mode === 'sub') return;
    setSelMask(m);
    return;
  }
  const copy = selMaskCopy();
  const ctx = copy.getContext('2d');
  ctx.globalCompositeOperation = mode === 'sub' ? 'destination-out' : 'source-over';
  ctx.drawImage(m, 0, 0);
  setSelMask(copy);
}

// The rectangle path of a box.
export function rectPath(x, y, w, h) {
  const p = new Path2D();
  p.rect(x, y, w, h);
  return p;
}

// Selects the whole canvas (a path selection).
export function selectAll() {
  if (!state.doc) return;
  const [w, h] = docSize();
  setSel({ path: rectPath(0, 0, w, h), x: 0, y: 0, w, h });
}

// Removes the selection.
export function deselect() {
  setSel(null);
}

// Inverts the selection; without one, selects everything.
export function invertSel() {
  if (!state.doc) return;
  if (!state.sel) { selectAll(); return; }
  const m = blankMask();
  const ctx = m.getContext('2d');
  ctx.fillStyle = '#000000';
  ctx.fillRect(0, 0, m.width, m.height);
  ctx.globalCompositeOperation = 'destination-out';
  ctx.drawImage(selMask(), 0, 0);
  setSelMask(m);
}

// Clears the active layer's pixels inside the selection, as one history entry.
export function clearInsideSel() {
  if (!state.doc) return;
  if (!state.sel) { toast(NO_SEL_MSG); return; }
  if (!needEditable()) return;
  const [w, h] = docSize();
  pxOp(active(), (ctx) => {
    ctx.save();
    clipSel(ctx);
    ctx.clearRect(0, 0, w, h);
    ctx.restore();
  });
}

// Grows (n > 0) or shrinks (n < 0) the selection by |n| pixels; the result is a mask selection.
export function growSel(n) {
  if (!state.doc) return;
  if (!state.sel) { toast(NO_SEL_MSG); return; }
  const [w, h] = docSize();
  setSelBytes(growOrShrink(canvasToMask(selMask()), w, h, Math.round(n)));
}

// Selects what is drawn on the active layer (alpha >= 128); an empty layer leaves no selection.
export function selFromLayer() {
  const layer = active();
  if (!layer) return;
  const c = cv(layer);
  const data = c.getContext('2d', MASK_OPTS).getImageData(0, 0, c.width, c.height).data;
  setSelBytes(alphaToMask(data));
}

// A path moved by (dx, dy).
export function movedPath(path, dx, dy) {
  const p = new Path2D();
  p.addPath(path, new DOMMatrix([1, 0, 0, 1, dx, dy]));
  return p;
}

// The selection s moved by whole pixels (dx, dy): its path and box moved, no mask (made again
// on demand), and its edge bitmap drawn shifted by the offsets plus (dx, dy).
export function movedSel(s, dx, dy) {
  const out = {
    path: movedPath(s.path, dx, dy),
    x: s.x + dx, y: s.y + dy, w: s.w, h: s.h,
  };
  if (s.edge) {
    out.edge = s.edge;
    out.edgeDx = (s.edgeDx || 0) + dx;
    out.edgeDy = (s.edgeDy || 0) + dy;
  }
  return out;
}

// Puts a selection record back as it was (the move tool's cancel); null removes it.
export function restoreSel(s) {
  setSel(s);
}

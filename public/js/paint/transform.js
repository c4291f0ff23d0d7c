// The free transform: lifting the selected part of the active layer (or
// everything drawn on it) into a floating box, showing it through the live
// preview, and applying it as one pixel entry or throwing it away. The layer
// is never written before the transform is applied.
import { state, hist } from '../state.js';
import { emit, on } from '../core/signals.js';
import { newCanvas, copyCanvas } from '../core/canvas.js';
import { active, cv } from '../core/document.js';
import { pxOp, undo, redo, entryTouchesLayer } from '../core/history.js';
import { requestRender } from '../core/render.js';
import { toast } from '../core/toast.js';
import { setSelPath } from './selection.js';
import { needEditable } from './tools/editable.js';
import { contentBBox, liftRegion, isUnmoved, tfCorners, pointsBox } from './transform-geometry.js';

export const NOTHING_MSG = "There's nothing on this layer to transform";

// Whether a free transform is in progress.
export function transformActive() {
  return !!state.tf;
}

// The box's values changed: the picture and the options bar follow.
export function transformChanged() {
  requestRender();
  emit('transform');
}

// Draws the transformed layer onto a context holding the layer's picture:
// the layer with the lifted area cleared, then the lifted pixels through the box.
export function drawTf(ctx, t) {
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalAlpha = 1;
  ctx.globalCompositeOperation = 'copy';
  // an untouched box gives back the layer itself: the lifted pixels laid
  // over the cleared base would lose alpha along a soft selection edge
  const still = isUnmoved(t, t.region);
  ctx.drawImage(still ? t.before : t.base, 0, 0);
  if (!still) {
    ctx.globalCompositeOperation = 'source-over';
    ctx.imageSmoothingEnabled = t.smooth;
    if (t.smooth) ctx.imageSmoothingQuality = 'high';
    ctx.translate(t.cx, t.cy);
    ctx.rotate(t.rot);
    ctx.scale(t.sx, t.sy);
    ctx.drawImage(t.lifted, -t.w / 2, -t.h / 2);
  }
  ctx.restore();
}

// Shows the transform on its layer through the live preview.
function preview(t) {
  state.livePreview = { id: t.layer.id, draw: (ctx) => drawTf(ctx, t) };
}

// Lifts the active layer's selected part, or everything drawn on it, into a
// transform box. Does nothing while one exists; says why when nothing can be lifted.
export function startTransform() {
  if (state.tf || !state.doc) return false;
  if (!needEditable()) return false;
  const layer = active();
  const before = copyCanvas(cv(layer));
  const { width: W, height: H } = before;
  const sel = state.sel;
  const content = sel ? null : contentBBox(before.getContext('2d').getImageData(0, 0, W, H).data, W, H);
  const region = liftRegion(sel, content);
  if (!region) {
    toast(NOTHING_MSG);
    emit('transform');
    return false;
  }
  const lifted = newCanvas(region.w, region.h);
  const lc = lifted.getContext('2d');
  lc.translate(-region.x, -region.y);
  if (sel) lc.clip(sel.path, 'nonzero');
  lc.drawImage(before, 0, 0);
  const base = copyCanvas(before);
  const bc = base.getContext('2d');
  if (sel) {
    bc.clip(sel.path, 'nonzero');
    bc.clearRect(0, 0, W, H);
  } else {
    bc.clearRect(region.x, region.y, region.w, region.h);
  }
  state.tf = {
    layer, before, base, lifted, region,
    w: region.w, h: region.h,
    cx: region.x + region.w / 2, cy: region.y + region.h / 2,
    sx: 1, sy: 1, rot: 0, smooth: true, hadSel: !!sel,
    lastEntry: hist.undo[hist.undo.length - 1], // edits after this one change the layer under the box
  };
  preview(state.tf);
  transformChanged();
  return true;
}

// Forgets the transform and its preview (nothing was written).
function dropTransform() {
  const t = state.tf;
  state.tf = null;
  if (t && state.livePreview && state.livePreview.id === t.layer.id) state.livePreview = null;
  return t;
}

// Applies the transform to its layer as one pixel entry, even when nothing
// moved; a transformed selection becomes the outline of the transformed box.
export function commitTransform() {
  const t = dropTransform();
  if (!t) return false;
  pxOp(t.layer, (ctx) => drawTf(ctx, t));
  if (t.hadSel) {
    const corners = tfCorners(t);
    const path = new Path2D();
    corners.forEach((p, i) => (i ? path.lineTo(p.x, p.y) : path.moveTo(p.x, p.y)));
    path.closePath();
    setSelPath(path, pointsBox(corners), 'new');
  }
  transformChanged();
  return true;
}

// Throws the transform away; the layer and the selection stay as they are.
export function cancelTransform() {
  if (!dropTransform()) return false;
  transformChanged();
  return true;
}

// Undo while transforming throws the transform away instead of undoing.
export function undoOrDiscard() {
  if (cancelTransform()) return;
  undo();
}

// Redo waits until the transform is applied or thrown away: the entry it
// would bring back could change the pixels the transform lifted.
export function redoUnlessTransforming() {
  if (!state.tf) redo();
}

// Changes to the box from the options bar: mirror an axis, a quarter turn, smoothing.
export function flipTf(axis) {
  const t = state.tf;
  if (!t) return;
  if (axis === 'x') t.sx = -t.sx; else t.sy = -t.sy;
  transformChanged();
}

export function turnTf() {
  if (!state.tf) return;
  state.tf.rot += Math.PI / 2;
  transformChanged();
}

export function setTfSmooth(on) {
  if (!state.tf) return;
  state.tf.smooth = !!on;
  transformChanged();
}

// A change to the document during a transform: when its layer is gone or an
// edit changed the layer's pixels under it, the transform is thrown away (the
// lifted pixels were never taken out of the layer, and applying would bring
// back what the edit changed); when another layer became active it is applied.
function followDocument() {
  const t = state.tf;
  if (!t) return;
  const doc = state.doc;
  const gone = !doc || !doc.layers.some((l) => l.id === t.layer.id) || !cv(t.layer);
  const newest = hist.undo[hist.undo.length - 1];
  const edited = newest !== t.lastEntry && entryTouchesLayer(newest, t.layer.id);
  t.lastEntry = newest;
  if (gone || edited) {
    cancelTransform();
    return;
  }
  if (active()?.id !== t.layer.id) commitTransform();
}

// Whatever takes the canvas's live preview off when it ends (a press cut short
// by a second finger, a form's own preview) also takes the transform's: it is shown again.
function keepShown() {
  if (state.tf && !state.livePreview) {
    preview(state.tf);
    requestRender();
  }
}

on('change', followDocument);
on('screen', keepShown);
on('studio', () => { if (state.tf) cancelTransform(); });

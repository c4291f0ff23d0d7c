// Changing the document's size and orientation: every layer redrawn onto a
// canvas of the new size as one undo step (Image size, Canvas size, Canvas
// expansion, Rotate canvas, Crop to selection), and Flip canvas.
import { state } from '../state.js';
import { cv } from '../core/document.js';
import { copyCanvas } from '../core/canvas.js';
import { docOp, dropSelection } from '../core/history.js';
import { sizeWorkCanvases } from '../core/render.js';
import { fitView } from '../core/view.js';
import { toast } from '../core/toast.js';
import { commitTransform } from '../paint/transform.js';
import { transformLayer } from './transform-layer.js';
import { anchorOffset, expandSize, cropBox, imageSize, side } from './size-rules.js';

export const CROP_NO_SEL_MSG = 'Select an area first, then crop';

// Resizes the document to w x h, drawing each layer's old pixels with
// draw(ctx, copy) onto its emptied canvas, as one deep entry; the selection
// is dropped and the view fitted.
export function resizeDoc(w, h, draw) {
  const doc = state.doc;
  if (!doc) return;
  commitTransform();
  docOp(true, () => {
    for (const layer of doc.layers) {
      const c = cv(layer);
      if (!c) continue;
      const copy = copyCanvas(c);
      c.width = w; // setting the size empties the canvas
      c.height = h;
      const ctx = c.getContext('2d');
      ctx.save();
      draw(ctx, copy);
      ctx.restore();
    }
    doc.width = w;
    doc.height = h;
    sizeWorkCanvases();
    dropSelection();
  });
  fitView();
}

// Image size: every layer stretched to the new size, smoothly or as hard pixels.
export function applyImageSize(values) {
  const doc = state.doc;
  if (!doc) return;
  const { w, h } = imageSize(doc.width, doc.height, values);
  const sharp = values.mode === 'pixel';
  resizeDoc(w, h, (ctx, copy) => {
    ctx.imageSmoothingEnabled = !sharp;
    if (!sharp) ctx.imageSmoothingQuality = 'high';
    ctx.drawImage(copy, 0, 0, w, h);
  });
}

// Canvas size: the old pixels unscaled at the anchor's place; outside is cut off, new areas are clear.
export function applyCanvasSize(values) {
  const doc = state.doc;
  if (!doc) return;
  const w = side(values.w, doc.width), h = side(values.h, doc.height);
  const at = anchorOffset(values.anchor, doc.width, doc.height, w, h);
  resizeDoc(w, h, (ctx, copy) => ctx.drawImage(copy, at.x, at.y));
}

// Canvas expansion: margins added around the picture; refused with a message
// when a margin is out of range or a side would pass 8000. True when applied.
export function applyCanvasExpansion(values) {
  const doc = state.doc;
  if (!doc) return false;
  const r = expandSize(doc.width, doc.height, values);
  if (r.error) {
    toast(r.error, 5000);
    return false;
  }
  resizeDoc(r.w, r.h, (ctx, copy) => ctx.drawImage(copy, r.x, r.y));
  return true;
}

// Turns the canvas a quarter: d = 1 clockwise (right), -1 anticlockwise (left).
// Exact matrices, so every pixel lands on a pixel.
export function rotateCanvas(d) {
  const doc = state.doc;
  if (!doc) return;
  const W = doc.width, H = doc.height;
  resizeDoc(H, W, (ctx, copy) => {
    if (d > 0) ctx.setTransform(0, 1, -1, 0, H, 0);
    else ctx.setTransform(0, -1, 1, 0, 0, W);
    ctx.drawImage(copy, 0, 0);
  });
}

// Mirrors every layer about the canvas centre as one deep entry; size, selection and view stay.
export function flipCanvas(horizontal) {
  if (!state.doc) return;
  commitTransform();
  docOp(true, () => {
    for (const layer of state.doc.layers) transformLayer(layer, horizontal ? { flipX: true } : { flipY: true }, false);
  });
}

// Crops the document to the selection's box.
export function cropToSel() {
  const doc = state.doc;
  if (!doc) return;
  commitTransform();
  if (!state.sel) {
    toast(CROP_NO_SEL_MSG);
    return;
  }
  const r = cropBox(state.sel, doc.width, doc.height);
  if (!r) return;
  resizeDoc(r.w, r.h, (ctx, copy) => ctx.drawImage(copy, -r.x, -r.y));
}

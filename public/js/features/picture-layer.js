// Pictures coming into the document as layers, and copy and cut: the
// internal clipboard keeps the copied pixels with their place, and a PNG of
// them goes to the system clipboard when the web view allows it.
import { state } from '../state.js';
import { newCanvas } from '../core/canvas.js';
import { makeLayer, cv, active } from '../core/document.js';
import { docOp, pxOp } from '../core/history.js';
import { flatten } from '../core/render.js';
import { toast } from '../core/toast.js';
import { deselect, clipSel } from '../paint/selection.js';
import { needEditable } from '../paint/tools/editable.js';
import { commitTransform } from '../paint/transform.js';
import { fitScale, copyRect } from './size-rules.js';

// The size of a picture (an image, a bitmap or a canvas).
function pictureSize(img) {
  return { w: img.naturalWidth || img.width, h: img.naturalHeight || img.height };
}

// Adds a picture as a new layer above the active one, as one entry: shrunk to
// fit the canvas (never enlarged), at `pos` or centred. The selection is
// dropped; the caller chooses the Transform tool so it can be placed at once.
export function pasteImageAsLayer(img, name = 'Pasted', pos = null) {
  const doc = state.doc;
  if (!doc) return null;
  commitTransform();
  const { w, h } = pictureSize(img);
  const s = fitScale(w, h, doc.width, doc.height);
  const dw = w * s, dh = h * s;
  const x = pos ? pos.x : (doc.width - dw) / 2;
  const y = pos ? pos.y : (doc.height - dh) / 2;
  let layer = null;
  docOp(false, () => {
    layer = makeLayer(name);
    const ctx = cv(layer).getContext('2d');
    ctx.imageSmoothingQuality = 'high';
    ctx.drawImage(img, x, y, dw, dh);
    doc.layers.splice(doc.active + 1, 0, layer);
    doc.active = doc.layers.length === 1 ? 0 : doc.active + 1;
  });
  deselect();
  return layer;
}

// Copies the selection's box (or the whole canvas) of the active layer, or of
// the visible picture when merged, into the internal clipboard; pixels of the
// box outside the selection stay transparent. Returns the copy or null.
export function copySel(merged = false) {
  const doc = state.doc;
  if (!doc) return null;
  commitTransform(); // the copy takes the picture as it shows
  const src = merged ? flatten() : cv(active());
  if (!src) return null;
  const r = copyRect(state.sel, doc.width, doc.height);
  if (!r) return null;
  const c = newCanvas(r.w, r.h);
  const ctx = c.getContext('2d');
  ctx.translate(-r.x, -r.y);
  clipSel(ctx);
  ctx.drawImage(src, 0, 0);
  state.clip = { canvas: c, x: r.x, y: r.y };
  writeSystemClipboard(c);
  toast(merged ? 'Copied (all layers)' : 'Copied', 1000);
  return state.clip;
}

// Puts a PNG of a canvas on the system clipboard; a web view that refuses is ignored.
function writeSystemClipboard(c) {
  const clipboard = globalThis.navigator?.clipboard;
  if (!clipboard?.write || typeof ClipboardItem === 'undefined') return;
  const png = new Promise((resolve, reject) => c.toBlob((b) => (b ? resolve(b) : reject(new Error('no PNG'))), 'image/png'));
  clipboard.write([new ClipboardItem({ 'image/png': png })]).catch(() => {});
}

// Copies the active layer as above, then clears it inside the selection (or
// entirely) as one pixel entry. Refused on a locked or hidden layer.
export function cutSel() {
  if (!state.doc) return false;
  commitTransform();
  if (!needEditable() || !copySel(false)) return false;
  const { width: w, height: h } = state.doc;
  pxOp(active(), (ctx) => {
    clipSel(ctx);
    ctx.clearRect(0, 0, w, h);
  });
  return true;
}

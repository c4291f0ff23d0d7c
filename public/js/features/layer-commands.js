// Layer menu commands that change a layer's pixels or the stack in one
// undo step: a new layer from the selection, merging visible or all layers,
// filling with the main colour, clearing outside the selection, centring.
import { state } from '../state.js';
import { makeLayer, cv, active } from '../core/document.js';
import { docOp, pxOp } from '../core/history.js';
import { compositeTo, compositeOpFor } from '../core/render.js';
import { toast } from '../core/toast.js';
import { clipSel, selMask, NO_SEL_MSG } from '../paint/selection.js';
import { needEditable } from '../paint/tools/editable.js';
import { commitTransform } from '../paint/transform.js';
import { contentBBox } from '../paint/transform-geometry.js';
import { transformLayer } from './transform-layer.js';
import { mergeSets, centreShift } from './stack-rules.js';

export const NOTHING_VISIBLE_MSG = 'No layer is visible: nothing to merge';

// A new layer above the active one holding the active layer's pixels inside
// the selection; with `cut` they also leave the active layer. One deep entry.
export function layerFromSel(cut) {
  const doc = state.doc;
  if (!doc) return null;
  commitTransform();
  if (!state.sel) { toast(NO_SEL_MSG); return null; }
  if (!needEditable()) return null;
  const src = cv(active());
  let layer = null;
  docOp(cut ? [active().id] : [], () => {
    layer = makeLayer(cut ? 'Cut layer' : 'Copied layer');
    const ctx = cv(layer).getContext('2d');
    ctx.save();
    clipSel(ctx);
    ctx.drawImage(src, 0, 0);
    ctx.restore();
    if (cut) {
      const s = src.getContext('2d');
      s.save();
      clipSel(s);
      s.clearRect(0, 0, doc.width, doc.height);
      s.restore();
    }
    doc.layers.splice(doc.active + 1, 0, layer);
    doc.active += 1;
  });
  return layer;
}

// Folds the visible layers (all off) or every layer (all on) into one new top
// layer, made active; the layers left out keep their order below it. The
// merged pixels are the picture's own composite, shown at 100 % over layers
// that show nothing, so the picture stays exactly as it was.
export function mergeVisible(all) {
  const doc = state.doc;
  if (!doc) return null;
  commitTransform();
  const sets = mergeSets(doc.layers, all);
  if (!sets) return null;
  if (!sets.kept.length) { toast(NOTHING_VISIBLE_MSG); return null; }
  let layer = null;
  // the folded layers leave the stack with their canvases untouched
  docOp([], () => {
    layer = makeLayer(all ? 'Merged' : 'Merged (visible)');
    // hidden layers draw nothing, so the composite of the whole stack is the kept layers'
    compositeTo(cv(layer).getContext('2d'), { display: false });
    doc.layers = [...sets.rest.map((i) => doc.layers[i]), layer];
    doc.layers[0].clip = false; // nothing lies below the bottom layer to clip to
    doc.active = doc.layers.length - 1;
  });
  return layer;
}

// Fills the active layer (inside the selection, when there is one) with the
// main colour; on a layer with protected alpha only painted pixels take it.
export function fillLayer() {
  const doc = state.doc;
  if (!doc) return;
  commitTransform();
  if (!needEditable()) return;
  const layer = active();
  pxOp(layer, (ctx) => {
    clipSel(ctx);
    ctx.globalAlpha = 1;
    ctx.globalCompositeOperation = compositeOpFor(layer, false);
    ctx.fillStyle = state.color;
    ctx.fillRect(0, 0, doc.width, doc.height);
  });
}

// Keeps the active layer's pixels only where the selection's mask covers
// them; soft mask edges fade the pixels.
export function clearOutside() {
  const doc = state.doc;
  if (!doc) return;
  commitTransform();
  if (!state.sel) { toast(NO_SEL_MSG); return; }
  if (!needEditable()) return;
  const mask = selMask();
  pxOp(active(), (ctx) => {
    ctx.globalAlpha = 1;
    ctx.globalCompositeOperation = 'destination-in';
    ctx.drawImage(mask, 0, 0);
  });
}

// Centres the active layer's content on the canvas along x (horizontal),
// y (vertical) or both; pixels pushed past the edge are lost. An empty layer
// stays as it is.
export function alignLayer(horizontal, vertical) {
  const doc = state.doc;
  if (!doc) return;
  commitTransform();
  if (!needEditable()) return;
  const layer = active();
  const { width: w, height: h } = doc;
  const box = contentBBox(cv(layer).getContext('2d').getImageData(0, 0, w, h).data, w, h);
  if (!box) return;
  const { dx, dy } = centreShift(box, w, h, horizontal, vertical);
  if (dx === 0 && dy === 0) return;
  transformLayer(layer, { dx, dy });
}

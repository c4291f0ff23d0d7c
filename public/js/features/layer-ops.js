// Layer commands of the Layer panel, the Layer menu and the assistant: each
// changes the document through docOp or pxOp, so each is one undo step.
import { state } from '../state.js';
import { emit } from '../core/signals.js';
import { makeLayer, cv, active, afterChange } from '../core/document.js';
import { docOp, pxOp, tilesOp } from '../core/history.js';
import { occupiedTiles, tilesBounds } from '../core/tiles.js';
import { requestRender } from '../core/render.js';
import { newCanvas } from '../core/canvas.js';
import { toast } from '../core/toast.js';
import { needEditable } from '../paint/tools/editable.js';
import { clearInsideSel } from '../paint/selection.js';
import { commitTransform } from '../paint/transform.js';
import { mergeDownPlan, mergeKeepsPicture, MERGE_BOTTOM_MSG } from './merge-rule.js';

export { MERGE_BOTTOM_MSG };
export const NAME_MAX = 60;
export const LAST_LAYER_MSG = 'A canvas needs at least one layer';
export const CLIP_BOTTOM_MSG = "The bottom layer can't clip to anything";

// A layer name as typed: trimmed and cut to 60 characters; null when blank.
export function cleanLayerName(text) {
  const t = String(text ?? '').trim();
  return t ? t.slice(0, NAME_MAX) : null;
}

// The blend's display name: "Normal" for source-over, else the words capitalised.
export function blendLabel(blend) {
  if (!blend || blend === 'source-over') return 'Normal';
  return blend.split('-').map((w) => w.charAt(0).toUpperCase() + w.slice(1)).join(' ');
}

// Makes the layer at an index active (clamped): redraws the panel and the
// picture and emits "change".
export function setActiveLayer(index) {
  const doc = state.doc;
  if (!doc || !doc.layers.length) return;
  const next = Math.max(0, Math.min(doc.layers.length - 1, Math.round(Number(index) || 0)));
  // The same row again changes nothing; rebuilding the rows here would also
  // swallow the second click of a double click (rename).
  if (next === doc.active) return;
  doc.active = next;
  emit('layers');
  requestRender();
  afterChange();
}

// A new empty layer "Layer {id}" directly above the active one, made active.
export function addLayer(name) {
  const doc = state.doc;
  if (!doc) return null;
  let layer = null;
  docOp(false, () => {
    layer = makeLayer('');
    layer.name = cleanLayerName(name) || `Layer ${layer.id}`;
    doc.layers.splice(doc.active + 1, 0, layer);
    doc.active += 1;
    if (doc.layers.length === 1) doc.active = 0;
  });
  return layer;
}

// A copy of the active layer (its settings but not its lock, and its pixels) above it.
export function duplicateLayer() {
  const doc = state.doc;
  const src = active();
  if (!src) return null;
  // the copy holds what the artist sees: a transform in progress is applied first
  commitTransform();
  let layer = null;
  docOp(false, () => {
    layer = makeLayer(`${src.name} copy`.slice(0, NAME_MAX), {
      visible: src.visible, opacity: src.opacity, blend: src.blend, alphaLock: src.alphaLock, clip: src.clip, lock: false,
    });
    cv(layer).getContext('2d').drawImage(cv(src), 0, 0);
    doc.layers.splice(doc.active + 1, 0, layer);
    doc.active += 1;
  });
  return layer;
}

// The RGBA bytes of a layer's pixels.
function layerBytes(doc, layer) {
  return cv(layer).getContext('2d').getImageData(0, 0, doc.width, doc.height).data;
}

// The tiles a merge changes in the layer below: those the upper layer paints
// (where it is transparent the lower layer stays as it is, whatever its
// blend mode) and, when the lower layer's opacity goes into its pixels,
// those the lower layer paints.
function mergeTiles(doc, below, topBytes) {
  const seen = new Set();
  const out = [];
  const add = (list) => {
    for (const t of list) {
      const key = `${t.x},${t.y}`;
      if (!seen.has(key)) { seen.add(key); out.push(t); }
    }
  };
  add(occupiedTiles(topBytes, doc.width, doc.height));
  if (below.opacity < 1) add(occupiedTiles(layerBytes(doc, below), doc.width, doc.height));
  return out;
}

// Merges the active layer into the one below so that the picture stays as it
// was: both opacities go into the merged pixels, which show at 100 %, and a
// clipping layer is cut to its base first when it merges into that base.
// A merge that would change the picture is refused with the reason. Only the
// tiles the merge changes are drawn and kept for undo, so the cost follows
// what the two layers paint, not the document's size.
export function mergeDown() {
  const doc = state.doc;
  if (!doc) return;
  const plan = mergeDownPlan(doc.layers, doc.active);
  if (!plan.refuse) commitTransform(); // merges what the artist sees, not the picture under the box
  if (plan.refuse) { toast(plan.refuse); return; }
  const top = doc.layers[doc.active];
  const below = doc.layers[doc.active - 1];
  const check = plan.check;
  const topBytes = layerBytes(doc, top);
  if (check && !mergeKeepsPicture(check.rule, topBytes, layerBytes(doc, below),
    check.rule === 'overlap' ? layerBytes(doc, doc.layers[check.base]) : null)) {
    toast(check.msg);
    return;
  }
  const tiles = mergeTiles(doc, below, topBytes);
  const box = tilesBounds(tiles);
  // only the layer below gets new pixels; the merged one's canvas stays in the map
  tilesOp(below, tiles, () => {
    if (box) {
      // the changed tiles' box, merged apart
      const merged = newCanvas(box.w, box.h);
      const m = merged.getContext('2d');
      // drawn at an offset, not from a source rectangle: with an alpha the
      // engine may round a source rectangle differently from a whole draw
      const at = (c, src) => c.drawImage(src, -box.x, -box.y);
      m.globalAlpha = below.opacity;
      at(m, cv(below));
      let src = cv(top);
      if (plan.kind === 'clip-into-base') {
        const cut = newCanvas(box.w, box.h);
        const c = cut.getContext('2d');
        at(c, src);
        c.globalCompositeOperation = 'destination-in';
        at(c, cv(below));
        src = cut;
      }
      m.globalAlpha = top.opacity;
      m.globalCompositeOperation = top.blend || 'source-over';
      if (src === cv(top)) at(m, src);
      else m.drawImage(src, 0, 0);
      const ctx = cv(below).getContext('2d');
      ctx.save();
      // written back only inside the changed tiles, which undo restores
      ctx.beginPath();
      for (const t of tiles) ctx.rect(t.x, t.y, t.w, t.h);
      ctx.clip();
      ctx.globalCompositeOperation = 'copy';
      ctx.drawImage(merged, box.x, box.y);
      ctx.restore();
    }
    doc.layers[doc.active - 1].opacity = 1;
    doc.layers.splice(doc.active, 1);
    doc.active -= 1;
  });
}

// The index a move of the active layer leads to: +1, -1, "top" or "bottom".
export function moveTarget(index, count, direction) {
  if (direction === 'top') return count - 1;
  if (direction === 'bottom') return 0;
  return Math.max(0, Math.min(count - 1, index + (direction > 0 ? 1 : -1)));
}

// Moves the layer at `from` to the index `to` (the layers between shift), made active.
export function moveLayerTo(from, to) {
  const doc = state.doc;
  if (!doc) return;
  const n = doc.layers.length;
  if (from === to || from < 0 || to < 0 || from >= n || to >= n) return;
  docOp(false, () => {
    const [layer] = doc.layers.splice(from, 1);
    doc.layers.splice(to, 0, layer);
    doc.active = to;
    // nothing lies below the bottom layer to clip to
    doc.layers[0].clip = false;
  });
}

// Moves the active layer up (+1), down (-1), to the "top" or the "bottom".
export function moveLayer(direction) {
  const doc = state.doc;
  if (!doc) return;
  moveLayerTo(doc.active, moveTarget(doc.active, doc.layers.length, direction));
}

// Clears the active layer inside the selection, or all of it without one.
export function clearLayer() {
  if (!state.doc) return;
  if (state.sel) { clearInsideSel(); return; }
  if (!needEditable()) return;
  pxOp(active(), (ctx) => ctx.clearRect(0, 0, state.doc.width, state.doc.height));
}

// Removes the active layer; the one below becomes active.
export function deleteLayer() {
  const doc = state.doc;
  if (!doc) return;
  if (doc.layers.length <= 1) { toast(LAST_LAYER_MSG); return; }
  docOp(false, () => {
    doc.layers.splice(doc.active, 1);
    doc.active = Math.max(0, doc.active - 1);
  });
}

// Changes settings of the layer at an index as one recorded change. The name
// is cleaned (kept when blank); clipping is refused on the bottom layer.
export function setLayerProps(index, props) {
  const doc = state.doc;
  const layer = doc && doc.layers[index];
  if (!layer) return false;
  const next = { ...props };
  if ('name' in next) {
    const n = cleanLayerName(next.name);
    if (n === null) delete next.name;
    else next.name = n;
  }
  if ('opacity' in next) next.opacity = Math.max(0, Math.min(1, Number(next.opacity) || 0));
  if (next.clip && index === 0) next.clip = false;
  if (Object.keys(next).every((k) => layer[k] === next[k])) return false;
  docOp(false, () => { Object.assign(doc.layers[index], next); });
  return true;
}

// Turns clipping of the active layer on or off; refused on the bottom layer.
export function setClip(on) {
  const doc = state.doc;
  if (!doc) return false;
  if (on && doc.active === 0) { toast(CLIP_BOTTOM_MSG); return false; }
  return setLayerProps(doc.active, { clip: !!on });
}

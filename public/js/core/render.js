// Compositing: the work canvases, the live preview of one layer, the layer
// stack drawn with opacity, blend modes and clipping groups, the flattened
// picture, and on-screen renders coalesced to one per display frame.
import { state, prefs, anim, work, hist } from '../state.js';
import { emit } from './signals.js';
import { newCanvas } from './canvas.js';
import { cv } from './document.js';
import { compositePlan, compositeOpFor } from './composite-plan.js';
import { belowSteps, BelowCache } from './below-cache.js';

export { compositeOpFor };

// Finds the view canvas and makes the scratch canvases once.
function ensureWork() {
  if (!work.view) work.view = globalThis.document.getElementById('view');
  if (!work.scratchA) work.scratchA = newCanvas(1, 1);
  if (!work.scratchB) work.scratchB = newCanvas(1, 1);
  if (!work.strokeCanvas) work.strokeCanvas = newCanvas(1, 1);
  return work;
}

// Sets a canvas to a size only when it differs (setting a size clears it).
function fitCanvas(c, w, h) {
  if (c.width !== w) c.width = w;
  if (c.height !== h) c.height = h;
}

// Sets an operation by name; a name the engine does not know leaves Normal.
function setOp(ctx, op) {
  ctx.globalCompositeOperation = 'source-over';
  ctx.globalCompositeOperation = op;
}

// Sizes the view, scratch and stroke canvases to the document, sizes the
// stage to the same CSS pixels and writes the size into the status bar.
export function sizeWorkCanvases() {
  const doc = state.doc;
  if (!doc) return;
  const w = ensureWork();
  for (const c of [w.view, w.scratchA, w.scratchB, w.strokeCanvas]) {
    if (!c) continue;
    c.width = doc.width; // always set: resizing also clears
    c.height = doc.height;
  }
  w.scratchAFor = null; // scratchA no longer holds any preview's layer
  const d = globalThis.document;
  const stage = d.getElementById('stage');
  if (stage) {
    stage.style.width = `${doc.width}px`;
    stage.style.height = `${doc.height}px`;
  }
  const size = d.getElementById('stSize');
  if (size) size.textContent = `${doc.width} × ${doc.height} px`;
}

// A box {x, y, w, h} cut to the document, or null when nothing is left.
function clampBox(b, doc) {
  if (!b) return null;
  const x = Math.max(0, b.x);
  const y = Math.max(0, b.y);
  const w = Math.min(doc.width, b.x + b.w) - x;
  const h = Math.min(doc.height, b.y + b.h) - y;
  return w > 0 && h > 0 ? { x, y, w, h } : null;
}

// The canvas to composite for a layer: its own canvas, or scratchA holding
// the layer with the live preview drawn over it.
export function layerSource(layer) {
  const lp = state.livePreview;
  if (!lp || lp.id !== layer.id) return cv(layer);
  const { scratchA } = ensureWork();
  const doc = state.doc;
  fitCanvas(scratchA, doc.width, doc.height);
  const ctx = scratchA.getContext('2d');
  ctx.globalCompositeOperation = 'source-over';
  ctx.globalAlpha = 1;
  // A preview that reports what changed since the last frame (a stroke)
  // redraws only that part while scratchA still holds this preview's layer;
  // its draw is given the box and keeps to it. No clip marks the box: a
  // clip of its own together with the preview's selection clip would cover
  // the selection's soft edge differently from the full composite.
  const partial = lp.dirty && work.scratchAFor === lp && work.scratchASize === `${doc.width}x${doc.height}`;
  const box = partial ? clampBox(lp.dirty(), doc) : null;
  if (partial && !box) return scratchA;
  if (box) {
    ctx.clearRect(box.x, box.y, box.w, box.h);
    ctx.drawImage(cv(layer), box.x, box.y, box.w, box.h, box.x, box.y, box.w, box.h);
  } else {
    if (lp.dirty) lp.dirty();
    ctx.clearRect(0, 0, scratchA.width, scratchA.height);
    ctx.drawImage(cv(layer), 0, 0);
  }
  work.scratchAFor = lp;
  work.scratchASize = `${doc.width}x${doc.height}`;
  try {
    lp.draw(ctx, box);
  } finally {
    ctx.globalCompositeOperation = 'source-over';
    ctx.globalAlpha = 1;
    ctx.filter = 'none';
  }
  return scratchA;
}

// Composites the document onto a document-sized context. With
// `display` on, show-only-active and onion skin apply.
export function compositeTo(ctx, { display = false } = {}) {
  const doc = state.doc;
  if (!doc) return;
  const layers = doc.layers;
  const plan = compositePlan(layers, doc.active, {
    display,
    onlyActive: prefs.onlyActive,
    onion: anim.onion,
    onionCount: anim.onionCount,
    bg: anim.bg,
  });
  ctx.globalAlpha = 1;
  ctx.globalCompositeOperation = 'source-over';
  ctx.clearRect(0, 0, doc.width, doc.height);
  const below = display ? belowPreview(plan, layers, doc) : null;
  if (below) ctx.drawImage(below.canvas, 0, 0);
  drawSteps(ctx, below ? plan.slice(below.count) : plan, layers, doc);
  ctx.globalAlpha = 1;
  ctx.globalCompositeOperation = 'source-over';
}

// Draws composite steps onto a context, bottom first.
function drawSteps(ctx, steps, layers, doc) {
  for (const step of steps) {
    const layer = layers[step.index];
    if (step.clipTo === null) {
      ctx.globalAlpha = step.alpha;
      setOp(ctx, step.blend);
      ctx.drawImage(layerSource(layer), 0, 0);
      continue;
    }
    // A clipping layer shows only where its base's stored pixels are.
    const { scratchB } = ensureWork();
    fitCanvas(scratchB, doc.width, doc.height);
    const s = scratchB.getContext('2d');
    s.globalAlpha = 1;
    s.globalCompositeOperation = 'source-over';
    s.clearRect(0, 0, doc.width, doc.height);
    s.drawImage(layerSource(layer), 0, 0);
    s.globalCompositeOperation = 'destination-in';
    s.drawImage(cv(layers[step.clipTo]), 0, 0);
    s.globalCompositeOperation = 'source-over';
    ctx.globalAlpha = step.alpha;
    setOp(ctx, step.blend);
    ctx.drawImage(scratchB, 0, 0);
  }
}

// While a live preview lasts, the layers below the previewed layer's group
// are composited once and reused each frame until anything below changes
// (their steps, the document's size, or the history); null when not worth it.
function belowPreview(plan, layers, doc) {
  const lp = state.livePreview;
  if (!lp) return null;
  const at = layers.findIndex((l) => l.id === lp.id);
  if (at < 0) return null;
  const { count, key } = belowSteps(plan, layers, at);
  if (count < 2) return null;
  if (!work.below) work.below = new BelowCache((w, h) => newCanvas(w, h));
  const top = hist.undo.length ? hist.undo[hist.undo.length - 1] : null;
  const sig = { preview: lp, key, w: doc.width, h: doc.height, top, undo: hist.undo.length, redo: hist.redo.length };
  const head = plan.slice(0, count);
  const { canvas } = work.below.get(sig, (c) => drawSteps(c, head, layers, doc));
  return { canvas, count };
}

// A new document-sized canvas with the composite, without display rules.
export function flatten() {
  const doc = state.doc;
  const c = newCanvas(doc.width, doc.height);
  compositeTo(c.getContext('2d'), { display: false });
  return c;
}

// Composites the document onto the view canvas, redraws the overlay and
// schedules a navigator refresh. Does nothing without a document.
export function render() {
  if (!state.doc) return;
  const { view } = ensureWork();
  if (!view) return;
  compositeTo(view.getContext('2d'), { display: true });
  state.renderCount += 1;
  emit('screen');
}

// Asks for one on-screen render at the next display frame; further calls
// before that frame add nothing.
export function requestRender() {
  if (state.renderQueued) return;
  state.renderQueued = true;
  requestAnimationFrame(() => {
    state.renderQueued = false;
    render();
  });
}

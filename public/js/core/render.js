// Compositing: the work canvases, the live preview of one layer, the layer
// stack drawn with opacity, blend modes and clipping groups, the flattened
// picture, and on-screen renders coalesced to one per display frame.
import { state, prefs, anim, work, hist } from '../state.js';
import { emit } from './signals.js';
import { newCanvas, CANVAS_OPTS } from './canvas.js';
import { cv, layerPicture } from './document.js';
import { unionRect } from './tiles.js';
import { compositePlan, compositeOpFor } from './composite-plan.js';
import { belowSteps, BelowCache } from './below-cache.js';

export { compositeOpFor };

// Finds the view canvas and makes the scratch canvases once.
function ensureWork() {
  if (!work.view) {
    work.view = globalThis.document.getElementById('view');
    // The view is drawn from layer canvases kept in main memory; some
    // engines copy slowly between such canvases and accelerated ones, so
    // it is made the same kind (the first context asked for decides).
    if (work.view) work.view.getContext('2d', CANVAS_OPTS);
  }
  if (!work.scratchA) work.scratchA = newCanvas(1, 1);
  if (!work.scratchB) work.scratchB = newCanvas(1, 1);
  if (!work.strokeCanvas) work.strokeCanvas = newCanvas(1, 1);
  if (!work.frame) work.frame = newCanvas(1, 1);
  return work;
}

// Sets a canvas to a size only when it differs (setting a size clears it).
function fitCanvas(c, w, h) {
  if (c.width !== w) c.width = w;
  if (c.height !== h) c.height = h;
}

// Gives the stroke, preview and frame canvases their memory for document
// `doc` now rather than in the first stroke's frames: the first drawing on
// an A4 canvas costs a tenth of a second or more, which made a first stroke
// run at a few frames a second. Not while a press or preview uses them.
// The active layer gets its own canvas too: a layer read from a file has
// none until asked, and making one at the first press delays the first dab.
export function warmWorkCanvases(doc) {
  if (!doc || state.doc !== doc || state.livePreview || state.busyStroke) return;
  cv(doc.layers[doc.active]);
  const w = ensureWork();
  for (const c of [w.strokeCanvas, w.scratchA, w.frame]) {
    fitCanvas(c, doc.width, doc.height);
    c.getContext('2d').clearRect(0, 0, doc.width, doc.height);
  }
  w.scratchAFor = null; // scratchA holds no preview's layer now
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

// What a preview changed that a composite off the view (a flattened copy)
// took in: the next frame of the view still has to show it.
let unshown = null;

function takePreviewDirty(lp) {
  const box = lp.dirty();
  unshown = unionRect(unshown, box);
  return box;
}

// The pixels to composite for a layer: its own (see layerPicture), or scratchA holding
// the layer with the live preview drawn over it. In a frame that redraws
// only `region`, scratchA is brought up to date inside it alone.
export function layerSource(layer, region = null) {
  const lp = state.livePreview;
  if (!lp || lp.id !== layer.id) return layerPicture(layer);
  const { scratchA } = ensureWork();
  const doc = state.doc;
  fitCanvas(scratchA, doc.width, doc.height);
  const ctx = scratchA.getContext('2d');
  ctx.globalCompositeOperation = 'source-over';
  ctx.globalAlpha = 1;
  const whole = work.scratchAFor === lp && work.scratchASize === `${doc.width}x${doc.height}`;
  let box;
  if (region) {
    box = region;
  } else {
    // A preview that reports what changed since the last frame (a stroke)
    // redraws only that part while scratchA still holds this preview's layer;
    // its draw is given the box and keeps to it. No clip marks the box: a
    // clip of its own together with the preview's selection clip would cover
    // the selection's soft edge differently from the full composite.
    const partial = lp.dirty && whole;
    box = partial ? clampBox(takePreviewDirty(lp), doc) : null;
    if (partial && !box) return scratchA;
    if (!box && lp.dirty) takePreviewDirty(lp);
  }
  if (box) {
    ctx.clearRect(box.x, box.y, box.w, box.h);
    ctx.drawImage(cv(layer), box.x, box.y, box.w, box.h, box.x, box.y, box.w, box.h);
  } else {
    ctx.clearRect(0, 0, scratchA.width, scratchA.height);
    ctx.drawImage(cv(layer), 0, 0);
  }
  // A region brought up to date keeps scratchA whole only when it was.
  if (!region || whole) {
    work.scratchAFor = lp;
    work.scratchASize = `${doc.width}x${doc.height}`;
  }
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
  const plan = display ? displayPlan(doc) : compositePlan(layers, doc.active, { display: false });
  ctx.globalAlpha = 1;
  ctx.globalCompositeOperation = 'source-over';
  ctx.clearRect(0, 0, doc.width, doc.height);
  const below = display ? belowPreview(plan, layers, doc) : null;
  if (below) ctx.drawImage(below.canvas, 0, 0);
  drawSteps(ctx, below ? plan.slice(below.count) : plan, layers, doc);
  ctx.globalAlpha = 1;
  ctx.globalCompositeOperation = 'source-over';
}

// Draws composite steps onto a context, bottom first. `src` gives the
// picture of a layer and `base` that of a clipping base, both the size of
// the context; `scratch` is a canvas of that size for clipping groups.
function drawSteps(ctx, steps, layers, doc, src = layerSource, base = layerPicture, scratch = null, region = null) {
  const w = doc.width;
  const h = doc.height;
  const r = region || { x: 0, y: 0, w, h };
  // A region is drawn with the very draws of a full composite under a clip
  // of the region: a draw of part of a canvas blends a level or so apart
  // from a draw of all of it (normal layers below full opacity), and a frame
  // must show what a full composite shows. The clip keeps the work to the region.
  const put = (target, image) => target.drawImage(image, 0, 0, w, h, 0, 0, w, h);
  const within = (target) => {
    target.save();
    if (!region) return;
    target.beginPath();
    target.rect(r.x, r.y, r.w, r.h);
    target.clip();
  };
  within(ctx);
  try {
    for (const step of steps) {
      const layer = layers[step.index];
      if (step.clipTo === null) {
        ctx.globalAlpha = step.alpha;
        setOp(ctx, step.blend);
        put(ctx, src(layer, region));
        continue;
      }
      // A clipping layer shows only where its base's stored pixels are.
      let clip = scratch;
      if (!clip) {
        clip = ensureWork().scratchB;
        fitCanvas(clip, w, h);
      }
      const s = clip.getContext('2d');
      s.globalAlpha = 1;
      s.globalCompositeOperation = 'source-over';
      within(s);
      s.clearRect(r.x, r.y, r.w, r.h);
      put(s, src(layer, region));
      s.globalCompositeOperation = 'destination-in';
      put(s, base(layers[step.clipTo]));
      s.restore();
      ctx.globalAlpha = step.alpha;
      setOp(ctx, step.blend);
      put(ctx, clip);
    }
  } finally {
    ctx.restore();
  }
}

// Composites `layers` without display rules onto a w x h context from
// pictures of the layers that size (`pictureOf(layer)`), such as the
// shrunk layers of a thumbnail.
export function compositePictures(ctx, w, h, layers, pictureOf) {
  const plan = compositePlan(layers, 0, { display: false });
  ctx.globalAlpha = 1;
  ctx.globalCompositeOperation = 'source-over';
  drawSteps(ctx, plan, layers, { width: w, height: h }, pictureOf, pictureOf, newCanvas(w, h));
  ctx.globalAlpha = 1;
  ctx.globalCompositeOperation = 'source-over';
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
  unshown = null;
  shownNow(displayPlan(state.doc));
  state.renderCount += 1;
  emit('screen');
}

// What the view canvas holds since its last frame: the document, the steps
// and history it was composited from and the live preview in it.
function frameMark(plan) {
  const doc = state.doc;
  return {
    doc,
    size: `${doc.width}x${doc.height}`,
    steps: stepsKey(plan, doc.layers),
    top: hist.undo.length ? hist.undo[hist.undo.length - 1] : null,
    depth: `${hist.undo.length}/${hist.redo.length}`,
    preview: state.livePreview,
  };
}

function shownNow(plan) {
  work.shown = frameMark(plan);
}

function stepsKey(plan, layers) {
  return plan.map((s) => `${layers[s.index].id}:${s.alpha}:${s.blend}:${s.clipTo === null ? '' : layers[s.clipTo].id}`).join('|');
}

function displayPlan(doc) {
  return compositePlan(doc.layers, doc.active, {
    display: true,
    onlyActive: prefs.onlyActive,
    onion: anim.onion,
    onionCount: anim.onionCount,
    bg: anim.bg,
  });
}

// The renders asked for since the last frame: a whole one, regions, and
// changes of a stroke's live preview alone.
const wanted = { whole: false, region: null, preview: false };

// The part of the view a frame must redraw, or null for all of it. Only
// a region is redrawn when the view holds a whole frame of this document
// and (a) everything asked for names its region (a pixel edit commits
// inside its box), or (b) a stroke's live preview goes on (or begins) over
// the steps and history the view shows, when only its fresh part changed.
// Each step of a region frame draws the same pixels as in a whole one, so
// the two agree exactly.
function frameRegion(plan) {
  const shown = work.shown;
  const doc = state.doc;
  const lp = state.livePreview;
  if (!shown || shown.doc !== doc || shown.size !== `${doc.width}x${doc.height}`) return null;
  // A preview without a fresh area, or another preview than the view shows,
  // needs all; so does leaving a preview whose extent nobody knows.
  if (lp && (!lp.dirty || (shown.preview !== lp && shown.preview !== null))) return null;
  if (shown.preview && shown.preview !== lp && !shown.preview.dirty) return null;
  let region = wanted.region;
  // A preview that ended without naming what it left behind needs all.
  if (wanted.preview && !lp && !region) return null;
  if (wanted.whole || (lp && shown.preview !== lp)) {
    const now = frameMark(plan);
    const unchanged = lp && now.steps === shown.steps && now.top === shown.top && now.depth === shown.depth;
    if (!unchanged) return null;
  }
  if (lp) region = unionRect(region, lp.dirty());
  region = unionRect(region, unshown);
  unshown = null;
  return region || { x: 0, y: 0, w: 0, h: 0 };
}

// One display frame: a region when that is enough, else the whole view.
function renderFrame() {
  const doc = state.doc;
  const { view } = ensureWork();
  if (!doc || !view) {
    Object.assign(wanted, { whole: false, region: null, preview: false });
    return;
  }
  const plan = displayPlan(doc);
  const region = frameRegion(plan);
  Object.assign(wanted, { whole: false, region: null, preview: false });
  if (!region) {
    render();
    return;
  }
  const box = clampBox(region, doc);
  if (box) {
    // The region is composited off the view and copied over in one draw of
    // that part: a whole-canvas draw under a clip made some engines repaint
    // the whole picture on screen.
    const frame = ensureWork().frame;
    fitCanvas(frame, doc.width, doc.height);
    const f = frame.getContext('2d');
    f.globalAlpha = 1;
    f.globalCompositeOperation = 'source-over';
    f.clearRect(box.x, box.y, box.w, box.h);
    drawSteps(f, plan, doc.layers, doc, layerSource, layerPicture, null, box);
    const ctx = view.getContext('2d');
    ctx.globalAlpha = 1;
    ctx.globalCompositeOperation = 'source-over';
    ctx.clearRect(box.x, box.y, box.w, box.h);
    ctx.drawImage(frame, box.x, box.y, box.w, box.h, box.x, box.y, box.w, box.h);
  }
  shownNow(plan);
  state.renderCount += 1;
  emit('screen', { region: box || { x: 0, y: 0, w: 0, h: 0 } });
}

// Asks for one on-screen render at the next display frame; further calls
// before that frame add nothing. `region` (document pixels) says that only
// that part of the picture changed; without it the whole view is redrawn,
// unless a stroke's preview alone changed.
export function requestRender(region) {
  if (region) wanted.region = unionRect(wanted.region, region);
  else wanted.whole = true;
  queueFrame();
}

// Asks for a frame because a stroke's live preview changed (its own fresh
// area says where).
export function requestPreviewRender() {
  wanted.preview = true;
  queueFrame();
}

function queueFrame() {
  if (state.renderQueued) return;
  state.renderQueued = true;
  requestAnimationFrame(() => {
    state.renderQueued = false;
    renderFrame();
  });
}

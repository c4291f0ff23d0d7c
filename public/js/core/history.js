// Undo and redo. Every change the artist can take back goes through docOp,
// pxOp or pushHist. Pixel entries keep only the tiles an edit changed (see
// tiles.js); document entries keep layer records and, when deep, the
// changed tiles of layers that kept their size and whole copies of the rest.
import { state, canvases, hist, prefs } from '../state.js';
import { emit } from './signals.js';
import { copyCanvas } from './canvas.js';
import { toast } from './toast.js';
import { cv, canvasById, copyLayer, layerCanvas, markDirty, afterChange, LAYER_CANVAS_OPTS } from './document.js';
import { diffTiles, clipRect, tilesBounds, extractBlock, TILE } from './tiles.js';
import { pushEntry, stepBack, stepForward, clearStacks, entryBytes } from './hist-stack.js';
import { requestRender, sizeWorkCanvases } from './render.js';
import { bumpCanvas } from './layer-png.js';
import { fitView } from './view.js';

// The 2D context of a canvas as history reads it.
function ctxOf(canvas) {
  return canvas.getContext('2d', LAYER_CANVAS_OPTS);
}

// RGBA pixels of a canvas or an ImageData-like {width, height, data}.
function pixelsOf(src) {
  if (src.data) return { width: src.width, height: src.height, data: src.data };
  const img = ctxOf(src).getImageData(0, 0, src.width, src.height);
  return { width: img.width, height: img.height, data: img.data };
}

// The canvas of a layer id, made and registered when there is none.
function canvasOfId(id, width, height) {
  let c = canvasById(id);
  if (!c) {
    c = layerCanvas(width, height);
    canvases.set(id, c);
  }
  return c;
}

// Writes one side of a kept tile into a context: its pixels, or transparency
// for a blank side (null).
function putTile(ctx, data, t) {
  if (data) ctx.putImageData(new ImageData(data, t.w, t.h), t.x, t.y);
  else ctx.clearRect(t.x, t.y, t.w, t.h);
}

// Writes RGBA pixels into the canvas of an id, resizing it (which clears it) first.
function putWhole(id, px) {
  const c = canvasOfId(id, px.width, px.height);
  if (c.width !== px.width || c.height !== px.height) {
    c.width = px.width;
    c.height = px.height;
  }
  if (px.width && px.height) ctxOf(c).putImageData(new ImageData(px.data, px.width, px.height), 0, 0);
}

// Turns a pixel entry built with whole copies ({t: 'px', id, before, after}
// as canvases or ImageData) into one that keeps only the changed tiles.
// Entries whose two sides differ in size keep both sides whole.
export function compactPixelEntry(entry) {
  if (entry.tiles || entry.whole) return entry;
  const a = pixelsOf(entry.before);
  const b = pixelsOf(entry.after);
  const out = { t: 'px', id: entry.id, bw: a.width, bh: a.height, aw: b.width, ah: b.height, tiles: null, whole: null };
  if (a.width === b.width && a.height === b.height) {
    out.tiles = diffTiles(a.data, b.data, a.width, a.height);
  } else {
    out.whole = { before: a, after: b };
  }
  return out;
}

// A document snapshot: size, active index, copies of the layer records and,
// when deep, a copy of the canvas of every layer now in the document (`deep`
// true) or of the layers whose ids it lists.
export function snapshot(deep) {
  const doc = state.doc;
  let pixels = null;
  if (deep) {
    const only = Array.isArray(deep) ? new Set(deep) : null;
    pixels = new Map();
    for (const layer of doc.layers) {
      if (only && !only.has(layer.id)) continue; // its canvas is not asked for
      const c = cv(layer);
      if (c) pixels.set(layer.id, copyCanvas(c));
    }
  }
  return {
    width: doc.width,
    height: doc.height,
    active: doc.active,
    layers: doc.layers.map(copyLayer),
    pixels,
  };
}

// A canvas as kept by a snapshot: copied when it is a live layer canvas.
function keepCanvas(c, live) {
  return live ? copyCanvas(c) : c;
}

// Cuts the pixel copies of a deep document entry down to what the edit
// changed: layers whose pixels did not change are dropped, layers that kept
// their size keep only their changed tiles (as `patches`), and layers whose
// size changed or that are new keep whole copies. Restoring either side
// gives the same pixels as whole copies would, as long as every change goes
// through history (a canvas never changes between two of its entries).
// `after.live` marks an after-side map that holds the live layer canvases.
export function compactDocEntry(entry) {
  const bp = entry.before && entry.before.pixels;
  const ap = entry.after && entry.after.pixels;
  if (entry.t !== 'doc' || !bp || !ap) return entry;
  const live = !!entry.after.live;
  const keep = { before: new Map(), after: new Map() };
  const patches = { before: new Map(), after: new Map() };
  for (const id of new Set([...bp.keys(), ...ap.keys()])) {
    const b = bp.get(id);
    const afterCanvas = ap.get(id);
    if (!b) {
      keep.after.set(id, keepCanvas(afterCanvas, live)); // a layer the edit made
      continue;
    }
    // a layer the edit removed is compared with its canvas as it is now
    const a = afterCanvas ?? canvases.get(id);
    if (!a || a.width !== b.width || a.height !== b.height) {
      keep.before.set(id, b);
      if (afterCanvas) keep.after.set(id, keepCanvas(afterCanvas, live));
      continue;
    }
    const tiles = diffTiles(pixelsOf(b).data, pixelsOf(a).data, b.width, b.height);
    if (!tiles.length) continue;
    const side = (name) => ({ w: b.width, h: b.height, tiles: tiles.map((t) => ({ x: t.x, y: t.y, w: t.w, h: t.h, data: t[name] })) });
    patches.before.set(id, side('before'));
    patches.after.set(id, side('after'));
  }
  const out = { ...entry, before: { ...entry.before }, after: { ...entry.after } };
  for (const name of ['before', 'after']) {
    out[name].pixels = keep[name];
    out[name].patches = patches[name];
    delete out[name].live;
  }
  return out;
}

// Makes a snapshot the document's state. Canvases are written in place,
// never replaced; a size change resizes the work canvases, drops the
// selection and fits the view.
export function restore(snap) {
  const doc = state.doc;
  const sizeChanged = snap.width !== doc.width || snap.height !== doc.height;
  doc.width = snap.width;
  doc.height = snap.height;
  doc.layers = snap.layers.map(copyLayer);
  doc.active = Math.max(0, Math.min(snap.active, doc.layers.length - 1));
  if (snap.pixels) {
    for (const [id, copy] of snap.pixels) {
      const c = canvasOfId(id, copy.width, copy.height);
      c.width = copy.width; // setting the size clears the canvas
      c.height = copy.height;
      ctxOf(c).drawImage(copy, 0, 0);
    }
  }
  if (snap.patches) {
    for (const [id, patch] of snap.patches) {
      const c = canvasOfId(id, patch.w, patch.h);
      if (c.width !== patch.w || c.height !== patch.h) {
        c.width = patch.w;
        c.height = patch.h;
      }
      const ctx = ctxOf(c);
      for (const t of patch.tiles) putTile(ctx, t.data, t);
    }
  }
  if (sizeChanged) {
    sizeWorkCanvases();
    dropSelection();
    fitView();
  }
}

// The ids of the layers whose pixels an entry changes.
function entryLayerIds(entry) {
  if (entry.t === 'px') return [entry.id];
  const ids = new Set();
  for (const side of [entry.before, entry.after]) {
    for (const map of [side?.pixels, side?.patches]) if (map) for (const id of map.keys()) ids.add(id);
  }
  return [...ids];
}

// Marks the canvases an entry changes as changed (their kept PNGs are stale).
function bumpEntry(entry) {
  for (const id of entryLayerIds(entry)) bumpCanvas(canvases.get(id));
}

// Reads the tiles of a region of a canvas: for each {x, y, w, h} its
// pixels, or null when wholly transparent (one read of their bounds).
function readTiles(c, tiles) {
  const box = tilesBounds(tiles);
  if (!box) return [];
  const px = ctxOf(c).getImageData(box.x, box.y, box.w, box.h).data;
  return tiles.map((t) => {
    const data = extractBlock(px, box.w, t.x - box.x, t.y - box.y, t.w, t.h);
    const blank = new Uint32Array(data.buffer).every((v) => v === 0);
    return { x: t.x, y: t.y, w: t.w, h: t.h, data: blank ? null : data };
  });
}

// Fills in the after side of an entry whose tiles were left to be read at
// the first undo (`data` undefined): the canvas still holds them then, as
// nothing changes a layer between two of its entries.
function readPendingAfter(entry) {
  const patches = entry.after?.patches;
  if (!patches) return;
  for (const [id, patch] of patches) {
    const pending = patch.tiles.filter((t) => t.data === undefined);
    const c = canvases.get(id);
    if (!pending.length || !c) continue;
    const read = readTiles(c, pending);
    pending.forEach((t, i) => { t.data = read[i].data; });
  }
}

// Applies an entry in a direction: "undo" takes `before`, "redo" `after`.
export function applyEntry(entry, dir) {
  if (dir === 'undo') readPendingAfter(entry);
  bumpEntry(entry);
  const side = dir === 'undo' ? 'before' : 'after';
  if (entry.t === 'doc') {
    restore(entry[side]);
    return;
  }
  if (entry.whole) {
    putWhole(entry.id, entry.whole[side]);
    return;
  }
  const w = dir === 'undo' ? entry.bw : entry.aw;
  const h = dir === 'undo' ? entry.bh : entry.ah;
  const c = canvasOfId(entry.id, w, h);
  if (c.width !== w || c.height !== h) {
    c.width = w;
    c.height = h;
  }
  const ctx = ctxOf(c);
  for (const t of entry.tiles) putTile(ctx, t[side], t);
}

// Whether a pushed (compacted) entry changed the pixels of the layer with an id.
export function entryTouchesLayer(entry, id) {
  if (!entry) return false;
  if (entry.t === 'px') return entry.id === id && !!(entry.whole || entry.tiles?.length);
  return ['before', 'after'].some((side) => !!(entry[side]?.pixels?.has(id) || entry[side]?.patches?.has(id)));
}

// Tells the page that the undo or redo stack changed.
function historyChanged() {
  emit('history');
}

// Pushes an entry: trims undo to prefs.undoMax entries and prefs.undoBytes
// bytes (oldest first), empties redo, marks the
// document changed and emits "change". Pixel entries built with
// whole copies are cut down to their changed tiles first.
export function pushHist(entry) {
  const e = entry.t === 'px' ? compactPixelEntry(entry) : compactDocEntry(entry);
  e.bytes = entryBytes(e);
  bumpEntry(e);
  pushEntry(hist, e, prefs.undoMax, prefs.undoBytes);
  markDirty();
  historyChanged();
  afterChange();
  return e;
}

// Drops the selection (a document of another size, a new document).
export function dropSelection() {
  state.sel = null;
  emit('selection');
}

// Runs fn (which changes doc and, when deep, pixels of any layers) between
// two snapshots and records them as one document entry. `deep` is false (fn
// changes no pixels of existing layers), true (it may change any), or the ids
// of the layers whose pixels it changes; layers fn makes are kept whole
// either way. If fn throws, the document goes back to the first snapshot and
// nothing is recorded.
export function docOp(deep, fn) {
  if (!state.doc) return null;
  const before = snapshot(deep);
  try {
    fn();
  } catch (err) {
    restore(before);
    emit('layers');
    requestRender();
    throw err;
  }
  const after = snapshot(false);
  if (deep) {
    // the live canvases: compactDocEntry copies only what it keeps whole
    const had = new Set(before.layers.map((l) => l.id));
    const kept = (l) => (deep === true || before.pixels.has(l.id) || !had.has(l.id)) && cv(l);
    after.pixels = new Map(state.doc.layers.filter(kept).map((l) => [l.id, cv(l)]));
    after.live = true;
  }
  const e = pushHist({ t: 'doc', before, after });
  emit('layers');
  requestRender();
  return e;
}

// Runs fn, which changes layer records and the pixels of one layer only
// inside `tiles` ({x, y, w, h} in document pixels, not overlapping), and
// records one document entry that keeps just those tiles of that layer: the
// layer is read once, before fn; its tiles after fn are read when the entry
// is first undone. If fn throws, the records and the tiles go back.
export function tilesOp(layer, tiles, fn) {
  const c = cv(layer);
  if (!state.doc || !c) return null;
  const before = snapshot(false);
  const kept = readTiles(c, tiles);
  try {
    fn();
  } catch (err) {
    restore(before);
    const ctx = ctxOf(c);
    for (const t of kept) putTile(ctx, t.data, t);
    emit('layers');
    requestRender();
    throw err;
  }
  const after = snapshot(false);
  const patch = (list) => new Map(list.length ? [[layer.id, { w: c.width, h: c.height, tiles: list }]] : []);
  before.patches = patch(kept);
  after.patches = patch(tiles.map((t) => ({ x: t.x, y: t.y, w: t.w, h: t.h, data: undefined })));
  const e = pushHist({ t: 'doc', before, after });
  emit('layers');
  requestRender();
  return e;
}

// The pixels of a box of a layer as ImageData: taken from `pixels` (the
// layer's whole RGBA bytes, read by the caller just before and unchanged
// since) when given, else read from the canvas.
function boxPixels(ctx, r, pixels) {
  const { width, height } = ctx.canvas;
  if (!pixels || pixels.length !== width * height * 4) return ctx.getImageData(r.x, r.y, r.w, r.h);
  const data = r.x === 0 && r.y === 0 && r.w === width && r.h === height ? pixels : extractBlock(pixels, width, r.x, r.y, r.w, r.h);
  return new ImageData(data, r.w, r.h);
}

// Runs fn with the drawing context of a layer's canvas and records one pixel
// entry of the tiles it changed. `rect` (document pixels) is an optional
// promise that fn draws only inside it: the context is clipped to it and only
// that area is compared (putImageData ignores the clip, so callers writing
// pixels directly must pass no rect or stay inside). With `clip` false the
// caller keeps to the rect itself: a clip of its own together with a
// selection clip covers the selection's soft edge differently from the same
// drawing under the selection clip alone (a stroke's live preview).
// `pixels` spares reading the layer again when the caller has just read all
// of it (see boxPixels). If fn throws, the layer gets its pixels back and
// nothing is recorded.
export function pxOp(layer, fn, rect = null, { clip = true, fresh, pixels = null } = {}) {
  const c = cv(layer);
  if (!state.doc || !c) return null;
  const ctx = ctxOf(c);
  const r = rect ? clipRect(rect, c.width, c.height) : { x: 0, y: 0, w: c.width, h: c.height };
  const before = r ? boxPixels(ctx, r, pixels) : null;
  ctx.save();
  try {
    if (rect && clip) {
      ctx.beginPath();
      if (r) ctx.rect(r.x, r.y, r.w, r.h);
      ctx.clip();
    }
    fn(ctx);
  } catch (err) {
    ctx.restore();
    if (before) ctx.putImageData(before, r.x, r.y);
    throw err;
  }
  ctx.restore();
  const tiles = r ? diffTiles(before.data, ctx.getImageData(r.x, r.y, r.w, r.h).data, r.w, r.h, r) : [];
  const e = pushHist({ t: 'px', id: layer.id, bw: c.width, bh: c.height, aw: c.width, ah: c.height, tiles, whole: null });
  // Only the edited box of the picture changed; a caller whose live preview
  // already shows part of it names the rest (`fresh`, null for nothing).
  requestRender(fresh !== undefined ? fresh || { x: 0, y: 0, w: 0, h: 0 } : r || { x: 0, y: 0, w: 0, h: 0 });
  emit('pixels');
  return e;
}

// Records one pixel entry of tiles whose sides the caller worked out itself
// (fillMaskTiles) after writing them into the layer; `box` bounds them.
export function pushTiles(layer, tiles, box) {
  const c = cv(layer);
  if (!state.doc || !c) return null;
  const e = pushHist({ t: 'px', id: layer.id, bw: c.width, bh: c.height, aw: c.width, ah: c.height, tiles, whole: null });
  requestRender(box || { x: 0, y: 0, w: 0, h: 0 });
  emit('pixels');
  return e;
}

// Records a layer canvas's tiles before a tool writes straight into it over a
// span of time (smudge): `touch(rect)` saves the tiles a coming write covers
// that were not saved yet, `push()` records one pixel entry of the saved
// tiles that changed and `putBack()` restores them (a cancelled press). No
// whole copy of the layer is made, so the cost follows the touched area.
export function tileRecorder(layer) {
  const c = cv(layer);
  const ctx = ctxOf(c);
  const saved = new Map();
  return {
    touch(rect) {
      const r = clipRect(rect, c.width, c.height);
      if (!r) return;
      for (let ty = Math.floor(r.y / TILE); ty * TILE < r.y + r.h; ty++) {
        for (let tx = Math.floor(r.x / TILE); tx * TILE < r.x + r.w; tx++) {
          const key = ty * 65536 + tx;
          if (saved.has(key)) continue;
          const x = tx * TILE, y = ty * TILE;
          const w = Math.min(TILE, c.width - x), h = Math.min(TILE, c.height - y);
          saved.set(key, { x, y, w, h, before: ctx.getImageData(x, y, w, h).data });
        }
      }
    },
    push() {
      const tiles = [];
      for (const t of saved.values()) {
        const after = ctx.getImageData(t.x, t.y, t.w, t.h).data;
        tiles.push(...diffTiles(t.before, after, t.w, t.h, t));
      }
      return pushHist({ t: 'px', id: layer.id, bw: c.width, bh: c.height, aw: c.width, ah: c.height, tiles, whole: null });
    },
    putBack() {
      for (const t of saved.values()) ctx.putImageData(new ImageData(t.before, t.w, t.h), t.x, t.y);
      bumpCanvas(c);
    },
  };
}

// Records one pixel entry for a layer changed directly since `before` (a
// whole copy of its canvas taken then), comparing only inside `rect`, which
// must hold every changed pixel; null compares the whole layer. `pixels`,
// the whole RGBA bytes of `before` when already read, spares reading them.
export function pushChanged(layer, before, rect = null, pixels = null) {
  const c = cv(layer);
  const r = rect ? clipRect(rect, c.width, c.height) : { x: 0, y: 0, w: c.width, h: c.height };
  const tiles = r
    ? diffTiles(boxPixels(ctxOf(before), r, pixels).data, ctxOf(c).getImageData(r.x, r.y, r.w, r.h).data, r.w, r.h, r)
    : [];
  return pushHist({ t: 'px', id: layer.id, bw: c.width, bh: c.height, aw: c.width, ah: c.height, tiles, whole: null });
}

// Takes back the newest entry. Ignored while a stroke is in progress.
export function undo() {
  if (!state.doc || state.busyStroke) return;
  if (!stepBack(hist, applyEntry)) return;
  afterStep('Undo');
}

// Applies the newest taken-back entry again.
export function redo() {
  if (!state.doc || state.busyStroke) return;
  if (!stepForward(hist, applyEntry)) return;
  afterStep('Redo');
}

// What undo and redo do after moving an entry (no "change" signal).
function afterStep(label) {
  markDirty();
  emit('layers');
  requestRender();
  historyChanged();
  toast(label, 900);
}

// Empties both stacks (a document entering the studio) and updates the buttons.
export function clearHistory() {
  clearStacks(hist);
  historyChanged();
}

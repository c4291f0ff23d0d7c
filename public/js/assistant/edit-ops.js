// Carrying out the assistant's edit ops on the open document as one history
// entry: layer references, the AI target layer, the selection clip and every
// op. Coordinates are document pixels.
import { state } from '../state.js';
import { emit } from '../core/signals.js';
import { setMain } from '../core/colour-state.js';
import { makeLayer, cv } from '../core/document.js';
import { newCanvas } from '../core/canvas.js';
import { snapshot, pushHist } from '../core/history.js';
import { requestRender } from '../core/render.js';
import { clipSel } from '../paint/selection.js';
import { filterPixels } from '../features/css-filter.js';
import { transformLayer } from '../features/transform-layer.js';
import { svgToImage } from './svg.js';
import {
  MAX_OPS, resolveRef, resolveOpLayer, aiLayerName, cutText, okFilterText, isHexColour,
  bboxScale, contentBoxText,
} from './plan.js';

// The content box text of a layer, measured on a copy of at most 256 px.
export function layerBBox(layer) {
  const doc = state.doc;
  const c = cv(layer);
  if (!doc || !c) return 'empty';
  const { s, w, h } = bboxScale(doc.width, doc.height);
  const small = newCanvas(w, h, { willReadFrequently: true });
  const ctx = small.getContext('2d', { willReadFrequently: true });
  ctx.drawImage(c, 0, 0, doc.width * s, doc.height * s);
  return contentBoxText(ctx.getImageData(0, 0, w, h).data, w, h, s);
}

// A layer's drawing context, reset and, when `clip`, clipped to the selection.
function drawCtx(layer, clip) {
  const ctx = cv(layer).getContext('2d', { willReadFrequently: true });
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalAlpha = 1;
  ctx.globalCompositeOperation = 'source-over';
  if (clip) clipSel(ctx);
  return ctx;
}

// A copy of a layer's canvas run through a CSS filter list; null when the
// list is one the canvas would reject (the layer then stays as it was).
function filteredCopy(c, css) {
  const src = c.getContext('2d', { willReadFrequently: true }).getImageData(0, 0, c.width, c.height);
  const out = filterPixels(src.data, c.width, c.height, css);
  if (!out) return null;
  const copy = newCanvas(c.width, c.height);
  copy.getContext('2d').putImageData(new ImageData(out, c.width, c.height), 0, 0);
  return copy;
}

// The run of one reply: counters, the newest layer and the AI target layer.
class OpsRun {
  constructor(request, useSelection, newLayerOpt) {
    this.request = request;
    this.useSelection = useSelection;
    this.newLayerOpt = newLayerOpt;
    this.newest = null;
    this.target = null;
  }

  get layers() {
    return state.doc.layers;
  }

  // Whether drawing ops are clipped to the selection now.
  get clip() {
    return Boolean(this.useSelection && state.sel);
  }

  // The AI target layer, made on first need above the active layer.
  aiTarget() {
    const doc = state.doc;
    if (this.target && doc.layers.includes(this.target)) return this.target;
    if (!this.newLayerOpt) {
      this.target = doc.layers[doc.active];
      return this.target;
    }
    const layer = makeLayer(aiLayerName(this.request));
    const at = Math.min(doc.active + 1, doc.layers.length);
    doc.layers.splice(at, 0, layer);
    doc.active = at;
    this.target = layer;
    return layer;
  }

  // The layer of an op with an optional `layer`; throws the op's failure text.
  opLayer(ref, failText) {
    const r = resolveOpLayer(this.layers, ref, this.newest);
    if (r.skip) throw new Error(failText);
    return r.target ? this.aiTarget() : r.layer;
  }

  new_layer(op) {
    const doc = state.doc;
    const name = op.name === undefined || op.name === null || op.name === '' ? 'Claude layer' : cutText(op.name);
    const layer = makeLayer(name);
    const below = resolveRef(doc.layers, op.below, this.newest);
    const above = below ? null : resolveRef(doc.layers, op.above, this.newest);
    let at = doc.layers.length;
    if (below) at = doc.layers.indexOf(below);
    else if (above) at = doc.layers.indexOf(above) + 1;
    doc.layers.splice(at, 0, layer);
    doc.active = at;
    this.newest = layer;
  }

  async draw_svg(op) {
    const layer = this.opLayer(op.layer, `no layer "${op.layer}"`);
    const img = await svgToImage(op.svg);
    const doc = state.doc;
    const ctx = drawCtx(layer, this.clip);
    try {
      ctx.globalCompositeOperation = !op.mode || op.mode === 'normal' ? 'source-over' : String(op.mode);
      ctx.drawImage(img, 0, 0, doc.width, doc.height);
    } finally {
      ctx.restore();
    }
  }

  filter(op) {
    const layer = this.opLayer(op.layer, `no layer "${op.layer}"`);
    if (!okFilterText(op.css)) throw new Error('bad filter');
    const c = cv(layer);
    const copy = filteredCopy(c, op.css);
    if (!copy) {
      console.warn('Claude filter left the layer as it was:', op.css);
      return;
    }
    const ctx = drawCtx(layer, this.clip);
    try {
      ctx.clearRect(0, 0, c.width, c.height);
      ctx.drawImage(copy, 0, 0);
    } finally {
      ctx.restore();
    }
  }

  fill(op) {
    const layer = this.opLayer(op.layer, 'no layer');
    const c = cv(layer);
    const ctx = drawCtx(layer, this.clip);
    try {
      ctx.fillStyle = state.color;
      if (op.color !== undefined && op.color !== null && op.color !== '') ctx.fillStyle = String(op.color);
      ctx.fillRect(0, 0, c.width, c.height);
    } finally {
      ctx.restore();
    }
  }

  clear(op) {
    const layer = this.opLayer(op.layer, 'no layer');
    const c = cv(layer);
    const ctx = drawCtx(layer, this.clip);
    try {
      ctx.clearRect(0, 0, c.width, c.height);
    } finally {
      ctx.restore();
    }
  }

  transform(op) {
    const layer = this.opLayer(op.layer, 'no layer');
    transformLayer(layer, {
      dx: Number(op.dx), dy: Number(op.dy), scale: Number(op.scale), rotate: Number(op.rotate),
      flipX: Boolean(op.flipX), flipY: Boolean(op.flipY),
    }, false);
  }

  set_layer(op) {
    const layer = resolveRef(this.layers, op.layer, this.newest);
    if (!layer) throw new Error(`no layer "${op.layer}"`);
    if (op.opacity !== undefined && op.opacity !== null) {
      const o = Number(op.opacity);
      if (Number.isFinite(o)) layer.opacity = Math.max(0, Math.min(1, o));
    }
    if (op.blend) layer.blend = op.blend === 'normal' ? 'source-over' : String(op.blend);
    if (op.visible !== undefined && op.visible !== null) layer.visible = Boolean(op.visible);
    if (op.rename) layer.name = cutText(op.rename);
  }

  delete_layer(op) {
    const doc = state.doc;
    const layer = resolveRef(doc.layers, op.layer, this.newest);
    if (!layer || doc.layers.length <= 1) throw new Error("can't delete");
    doc.layers.splice(doc.layers.indexOf(layer), 1);
    // the active index stays unless it now points past the top layer
    doc.active = Math.min(doc.active, doc.layers.length - 1);
  }

  set_color(op) {
    if (isHexColour(op.color)) setMain(op.color);
  }
}

const OP_NAMES = ['new_layer', 'draw_svg', 'filter', 'fill', 'clear', 'transform', 'set_layer', 'delete_layer', 'set_color'];

// Applies a reply's ops to the open document and records them as one deep
// document entry. Returns {done, skipped: [reasons], entry}.
export async function applyClaudeOps(ops, request, useSelection) {
  if (!state.doc) throw new Error('No document is open');
  const before = snapshot(true);
  const newLayerOpt = globalThis.document?.getElementById('aiNewLayer')?.checked ?? true;
  const run = new OpsRun(String(request ?? ''), Boolean(useSelection), newLayerOpt);
  let done = 0;
  const skipped = [];
  for (const op of (Array.isArray(ops) ? ops : []).slice(0, MAX_OPS)) {
    const name = op && typeof op === 'object' && !Array.isArray(op) ? op.op : undefined;
    try {
      if (name === undefined) throw new Error('not an op');
      if (!OP_NAMES.includes(name)) throw new Error(`unknown op ${name}`);
      await run[name](op);
      done += 1;
    } catch (err) {
      skipped.push(`${name}: ${err && err.message ? err.message : err}`);
    }
  }
  const entry = pushHist({ t: 'doc', before, after: snapshot(true) });
  emit('layers');
  emit('pixels');
  requestRender();
  if (skipped.length) console.warn('Claude ops skipped:', skipped);
  return { done, skipped, entry };
}

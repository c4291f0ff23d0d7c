// Freehand strokes that end up in a layer (brush, eraser, dot pen): the
// press with its live preview through the layer write rule, and the release
// that lays the whole stroke canvas down once at the tool's opacity.
import { state, work, paint, prefs } from '../state.js';
import { active, cv } from '../core/document.js';
import { tileRecorder } from '../core/history.js';
import { emit } from '../core/signals.js';
import { requestRender, compositeOpFor } from '../core/render.js';
import { needEditable } from './tools/editable.js';
import { addMainToRecent } from './tools/paint-into.js';
import { clipSel } from './selection.js';
import { DOT_BRUSH } from './brushes.js';
import { aaFor, ts } from './brush-engine.js';
import { stabLevelOf } from './stabilizer.js';
import { beginFreehand, freehandMove, freehandRelease, strokeBox, stopHold, takeDirty } from './freehand.js';

// The stabilizer level of a preset: its own, or the toolbar's.
export function stabLevel(preset) {
  return stabLevelOf(preset, prefs.stab);
}

// The stroke canvas's 2D context.
export function strokeCtx() {
  return work.strokeCanvas.getContext('2d');
}

// Draws the stroke canvas onto a layer context: clipped to the selection, at
// `opacity` percent, with the layer write rule; only the touched box is
// copied, or only its part inside `limit` (document pixels) when given.
export function layStroke(ctx, st, opacity, limit = null) {
  let box = strokeBox(st);
  if (box && limit) box = meetBox(box, limit);
  if (!box) return;
  const src = work.strokeCanvas;
  const x = Math.max(0, box.x);
  const y = Math.max(0, box.y);
  const w = Math.min(src.width, box.x + box.w) - x;
  const h = Math.min(src.height, box.y + box.h) - y;
  if (w <= 0 || h <= 0) return;
  ctx.save();
  clipSel(ctx);
  ctx.globalAlpha = Math.max(0, Math.min(100, opacity)) / 100;
  ctx.globalCompositeOperation = compositeOpFor(st.layer, st.erase);
  ctx.drawImage(src, x, y, w, h, x, y, w, h);
  ctx.restore();
}

// The overlap of two boxes {x, y, w, h}, or null when they do not meet.
function meetBox(a, b) {
  const x = Math.max(a.x, b.x), y = Math.max(a.y, b.y);
  const w = Math.min(a.x + a.w, b.x + b.w) - x, h = Math.min(a.y + a.h, b.y + b.h) - y;
  return w > 0 && h > 0 ? { x, y, w, h } : null;
}

// The press of the brush ("brush"), eraser ("eraser") or dot pen ("dot"):
// its press state, or null when refused.
export function startLayerStroke(kind, p) {
  if (!needEditable()) return null;
  const layer = active();
  const erase = kind === 'eraser' || (kind !== 'eraser' && state.transparentMode);
  const preset = kind === 'dot' ? DOT_BRUSH : paint.brush;
  if (!preset) return null;
  const colour = erase ? '#000000' : state.color;
  if (!erase) addMainToRecent();
  const st = beginFreehand(p, {
    kind, layer, erase, preset, colour,
    aa: kind === 'dot' ? false : aaFor(preset),
    stab: kind === 'dot' ? 0 : stabLevel(preset),
    size: ts().size,
    ctx: strokeCtx(),
  });
  // The layer's tiles under the stroke are kept as each frame shows a fresh
  // part, so the release only reads what the stroke laid down.
  st.rec = tileRecorder(layer);
  state.livePreview = {
    id: layer.id,
    draw: (ctx, box) => layStroke(ctx, st, ts().opacity, box),
    // the area changed since the last frame, so a frame redraws only that part of the layer
    dirty: () => freshBox(st),
  };
  requestRender();
  return st;
}

// The stroke's area changed since the last call, its layer tiles recorded.
function freshBox(st) {
  const box = takeDirty(st);
  if (box) st.rec.touch(box);
  return box;
}

// A move of a layer stroke.
export function moveLayerStroke(st, p) {
  if (st.stroke) freehandMove(st, p);
}

// The release: the catch-up and thin ends, then one pixel entry at the tool's opacity.
export function endLayerStroke(st) {
  if (!st.stroke) return;
  freehandRelease(st);
  // The screen shows the preview up to its last frame: the commit lays the
  // very same pixels, so only what changed since then is redrawn.
  const lp = state.livePreview;
  const shownPreview = lp && lp.id === st.layer.id;
  const fresh = freshBox(st);
  if (shownPreview) state.livePreview = null;
  const box = strokeBox(st);
  const opacity = ts().opacity;
  if (box) {
    // Every pixel the stroke can change lies in a fresh area recorded so far.
    if (!shownPreview) st.rec.touch(box);
    const ctx = cv(st.layer).getContext('2d');
    try {
      // layStroke keeps to the box itself, so the commit clips exactly as the preview did
      layStroke(ctx, st, opacity);
    } catch (err) {
      st.rec.putBack();
      throw err;
    }
    st.rec.push();
    emit('pixels');
    // The screen shows the preview up to its last frame: only the rest is
    // new, unless layers clipped to this one now show through the stroke.
    const layers = state.doc.layers;
    const clipBase = !!layers[layers.indexOf(st.layer) + 1]?.clip;
    requestRender(shownPreview && !clipBase ? fresh || { x: 0, y: 0, w: 0, h: 0 } : box);
  }
  stopHold(st);
  const ctx = strokeCtx();
  ctx.clearRect(0, 0, work.strokeCanvas.width, work.strokeCanvas.height);
  if (!box) requestRender();
}

// The tool object of a layer-painting freehand tool.
export function freehandTool(kind) {
  return {
    down: (p) => startLayerStroke(kind, p),
    move: (st, p) => moveLayerStroke(st, p),
    up: (st) => endLayerStroke(st),
  };
}

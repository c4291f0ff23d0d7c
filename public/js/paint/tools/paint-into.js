// What the filling tools (fill selection, lasso fill, bucket, gradient, shapes) share: how their
// paint goes into the active layer (clipped to the selection, at the tool's opacity, with the
// layer write rule), the main colour's bookkeeping, and the pixel entry of a finished edit.
import { state, hooks } from '../../state.js';
import { active, cv } from '../../core/document.js';
import { pxOp } from '../../core/history.js';
import { compositeOpFor, requestRender } from '../../core/render.js';
import { ts } from '../brush-engine.js';
import { clipSel } from '../selection.js';

// Largest number of recent colours kept.
const RECENT_MAX = 10;

// Runs draw(ctx) on a layer's context clipped to the selection, at the tool opacity (1..100)
// and with the layer write rule; erases in the transparent-colour mode.
export function paintInto(ctx, layer, opacity, draw) {
  ctx.save();
  clipSel(ctx);
  ctx.globalAlpha = opacity / 100;
  ctx.globalCompositeOperation = compositeOpFor(layer, state.transparentMode);
  try {
    draw(ctx);
  } finally {
    ctx.restore();
  }
}

// Records one pixel entry on the active layer that runs draw(ctx) as paintInto does, at the
// current tool's opacity; `box` (document pixels) optionally bounds what draw may change.
export function commitPaint(draw, box = null) {
  const layer = active();
  if (!layer || !cv(layer)) return null;
  const opacity = ts().opacity;
  return pxOp(layer, (ctx) => paintInto(ctx, layer, opacity, draw), box);
}

// Shows draw(ctx) as the live preview of the active layer.
export function previewPaint(draw) {
  const layer = active();
  if (!layer) return;
  const opacity = ts().opacity;
  state.livePreview = { id: layer.id, draw: (ctx) => paintInto(ctx, layer, opacity, draw) };
  requestRender();
}

// Drops the live preview.
export function dropPreview() {
  state.livePreview = null;
  requestRender();
}

// Adds the main colour to the recent colours (through the colour panel once it is there).
export function addMainToRecent() {
  const c = state.color;
  if (hooks.addRecent) { hooks.addRecent(c); return; }
  if (state.recent[0] === c) return;
  const i = state.recent.indexOf(c);
  if (i >= 0) state.recent.splice(i, 1);
  state.recent.unshift(c);
  state.recent.length = Math.min(state.recent.length, RECENT_MAX);
}

// Makes hex the main colour (through the colour panel, which also ends the transparent mode).
export function setMainColour(hex) {
  if (hooks.setColor) { hooks.setColor(hex); return; }
  state.color = hex;
  state.transparentMode = false;
}

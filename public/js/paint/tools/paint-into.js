// What the filling tools (fill selection, lasso fill, bucket, gradient, shapes) share: how their
// paint goes into the active layer (clipped to the selection, at the tool's opacity, with the
// layer write rule), adding the main colour to the recent ones, and the pixel entry of a finished edit.
import { state } from '../../state.js';
import { addRecent } from '../../core/colour-state.js';
import { active, cv } from '../../core/document.js';
import { pxOp } from '../../core/history.js';
import { compositeOpFor, requestRender } from '../../core/render.js';
import { ts } from '../brush-engine.js';
import { clipSel } from '../selection.js';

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
// current tool's opacity; `box` (document pixels) optionally bounds what draw may change;
// `pixels`, the layer's whole RGBA bytes when just read, spares reading them again.
export function commitPaint(draw, box = null, pixels = null) {
  const layer = active();
  if (!layer || !cv(layer)) return null;
  const opacity = ts().opacity;
  return pxOp(layer, (ctx) => paintInto(ctx, layer, opacity, draw), box, { pixels });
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

// Adds the main colour to the recent colours (a stroke or fill in that colour).
export function addMainToRecent() {
  addRecent(state.color);
}

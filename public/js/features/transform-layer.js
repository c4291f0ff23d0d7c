// Moving, scaling, rotating and flipping a whole layer about the canvas centre
// (document pixels; positive degrees turn clockwise on screen since y grows
// downwards). Used by the assistant's "transform" op, the Layer menu, the Move
// tool's arrow nudges, the alignment commands and Flip canvas.
import { state } from '../state.js';
import { emit } from '../core/signals.js';
import { cv } from '../core/document.js';
import { copyCanvas } from '../core/canvas.js';
import { pxOp } from '../core/history.js';
import { requestRender } from '../core/render.js';

// A value that is within rounding of a whole number becomes that number, so
// quarter turns map pixels exactly.
function snap(x) {
  const r = Math.round(x);
  return Math.abs(x - r) < 1e-12 ? r : x;
}

// The transform with its defaults filled in: dx, dy 0, scale 1 (zero or not
// a number gives 1), rotate 0, flipX and flipY false.
export function normTransform(t = {}) {
  const num = (v, def) => (typeof v === 'number' && Number.isFinite(v) ? v : def);
  const scale = num(t.scale, 1);
  return {
    dx: num(t.dx, 0),
    dy: num(t.dy, 0),
    scale: scale === 0 ? 1 : scale,
    rotate: num(t.rotate, 0),
    flipX: Boolean(t.flipX),
    flipY: Boolean(t.flipY),
  };
}

// The canvas matrix [a, b, c, d, e, f] that takes a point of a w x h layer to
// its place: centre to origin, scale and flip, turn, origin to centre + (dx, dy).
export function layerTransformMatrix(w, h, transform) {
  const t = normTransform(transform);
  const rad = (t.rotate * Math.PI) / 180;
  const cos = snap(Math.cos(rad));
  const sin = snap(Math.sin(rad));
  const sx = t.scale * (t.flipX ? -1 : 1);
  const sy = t.scale * (t.flipY ? -1 : 1);
  const a = cos * sx;
  const b = sin * sx;
  const c = -sin * sy;
  const d = cos * sy;
  const cx = w / 2;
  const cy = h / 2;
  return [a, b, c, d, cx + t.dx - a * cx - c * cy, cy + t.dy - b * cx - d * cy];
}

// Where the matrix m takes the point (x, y).
export function applyMatrix(m, x, y) {
  return [m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]];
}

// Redraws a layer's pixels through the transform onto its cleared canvas.
function drawTransformed(c, transform) {
  const copy = copyCanvas(c);
  const ctx = c.getContext('2d');
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalAlpha = 1;
  ctx.globalCompositeOperation = 'source-over';
  ctx.clearRect(0, 0, c.width, c.height);
  ctx.setTransform(...layerTransformMatrix(c.width, c.height, transform));
  ctx.drawImage(copy, 0, 0);
  ctx.restore();
}

// Transforms a whole layer; with `record` it is one history entry of its own,
// without it the caller's own entry holds the change.
export function transformLayer(layer, transform, record = true) {
  const c = cv(layer);
  if (!c || !state.doc) return null;
  if (record) return pxOp(layer, () => drawTransformed(c, transform));
  drawTransformed(c, transform);
  requestRender();
  emit('pixels');
  return null;
}

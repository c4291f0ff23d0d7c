// The brush engine as the page uses it: `Stroke` with the page's symmetry and
// tips, `mirrorPoints`, `aaFor`, the sample stroke of the brush panels, the preset list in state, and `ts()`.
import { state, prefs, paint, toolSettings } from '../state.js';
import { StrokeCore } from './stroke.js';
import { makeTip } from './tip.js';
import { symmetricPoints } from './symmetry.js';
import { loadBrushes as readBrushes, saveBrushes as writeBrushes } from './brushes.js';

export { makeTip };
export { stampDiam } from './stroke.js';

// The points symmetric to p about the document's centre under the current symmetry, p first.
export function mirrorPoints(p) {
  const doc = state.doc;
  if (!doc || paint.sym === 'off') return [p];
  return symmetricPoints(p, paint.sym, paint.radialN, doc.width / 2, doc.height / 2);
}

// No symmetry: the point alone (select pen, select eraser, brush previews).
export function noMirror(p) {
  return [p];
}

// Whether a preset draws anti-aliased: its own "on"/"off", else the toolbar's.
export function aaFor(preset) {
  if (preset && preset.aa === 'on') return true;
  if (preset && preset.aa === 'off') return false;
  return !!prefs.aa;
}

// A stroke on a context: options `mirror` (default the current symmetry) and `aa` (default on).
export class Stroke extends StrokeCore {
  constructor(ctx, preset, colour, size, opts = {}) {
    super(ctx, preset, colour, size, { mirror: mirrorPoints, makeTip, ...opts });
  }
}

// Clears canvas c and paints preset's sample stroke through points in the
// sample colour #111111, without symmetry; a preset that fails to draw is
// logged and leaves the canvas clear. The context is left in its plain state.
export function drawSampleStroke(c, preset, size, points, aa) {
  const ctx = c.getContext('2d');
  const plain = () => {
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.globalCompositeOperation = 'source-over';
  };
  plain();
  ctx.clearRect(0, 0, c.width, c.height);
  try {
    const stroke = new Stroke(ctx, preset, '#111111', size, { aa, mirror: noMirror, rand: Math.random });
    for (const p of points) stroke.add(p);
  } catch (err) {
    console.error('brush sample failed', err);
  }
  plain();
}

// Loads the preset list into state once at start-up; the first preset becomes current.
export function initBrushes() {
  let list;
  try {
    list = readBrushes(globalThis.localStorage);
  } catch {
    list = readBrushes(memoryStore());
  }
  paint.brushes.splice(0, paint.brushes.length, ...list);
  paint.brush = paint.brushes[0];
  return paint.brushes;
}

function memoryStore() {
  const m = new Map();
  return { getItem: (k) => (m.has(k) ? m.get(k) : null), setItem: (k, v) => m.set(k, v) };
}

// Stores every preset under "ombrel.brushes"; false when storage refused.
export function saveBrushes() {
  try {
    return writeBrushes(paint.brushes, globalThis.localStorage);
  } catch {
    return false;
  }
}

// The size and opacity record of the current tool (the preset for the brush).
export function ts() {
  if (state.tool === 'brush' && paint.brush) return paint.brush;
  return toolSettings[state.tool] || { size: 1, opacity: 100 };
}

// A brush size clamped to 0.5..1000 document pixels.
export function clampSize(v) {
  const n = Number(v);
  if (!Number.isFinite(n)) return 1;
  return Math.max(0.5, Math.min(1000, n));
}

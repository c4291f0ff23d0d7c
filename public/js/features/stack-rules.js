// Pure rules behind the Layer menu's merging and centring: which layers a
// merge takes, and how far centring moves a layer's content.
import { compositePlan } from '../core/composite-plan.js';

// Which layers "merge visible" (all off) or "merge all" (all on) folds into
// one, as {kept, rest} index lists in stack order; null with fewer than two
// layers. Merging visible layers takes exactly the layers that show in the
// picture: a visible clipping layer whose base is hidden shows nothing, so it
// stays with its base among the rest rather than vanishing into the merge.
export function mergeSets(layers, all) {
  if (layers.length < 2) return null;
  const shown = new Set(all ? layers.map((_, i) => i) : compositePlan(layers, 0).map((s) => s.index));
  const kept = [], rest = [];
  layers.forEach((_, i) => (shown.has(i) ? kept : rest).push(i));
  return { kept, rest };
}

// Rounds with halves up, never giving -0.
function roundHalfUp(x) {
  return Math.floor(x + 0.5) || 0;
}

// The whole-pixel shift {dx, dy} that centres a content box {x, y, w, h} on a
// width x height canvas, along x when `horizontal` and along y when `vertical`.
export function centreShift(box, width, height, horizontal, vertical) {
  return {
    dx: horizontal ? roundHalfUp(width / 2 - (box.x + box.w / 2)) : 0,
    dy: vertical ? roundHalfUp(height / 2 - (box.y + box.h / 2)) : 0,
  };
}

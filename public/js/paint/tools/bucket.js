// Bucket: a click fills the area of close colours around it with the main colour, grown under
// anti-aliased line art by "Fill under lines", looking at the active layer or at all layers.
import { state, opt } from '../../state.js';
import { active, cv } from '../../core/document.js';
import { flatten } from '../../core/render.js';
import { floodMask, floodMaskData } from '../flood-fill.js';
import { growMask, maskPainter, readPixels } from '../masks.js';
import { needEditable } from './editable.js';
import { commitPaint, addMainToRecent } from './paint-into.js';

// The bucket's action at document point p: one pixel entry, clipped to the selection.
export function floodFill(p) {
  if (!needEditable()) return;
  const doc = state.doc;
  const x0 = Math.floor(p.x), y0 = Math.floor(p.y);
  if (x0 < 0 || y0 < 0 || x0 >= doc.width || y0 >= doc.height) return;
  // the layer's own pixels, read once: for the fill and for its history entry
  const layerPixels = opt.fillAll ? null : readPixels(cv(active()));
  let mask = layerPixels
    ? floodMaskData(layerPixels, doc.width, doc.height, x0, y0, opt.fillTol)
    : floodMask(flatten(), x0, y0, opt.fillTol);
  if (opt.fillExpand > 0) mask = growMask(mask, doc.width, doc.height, opt.fillExpand);
  // Drawn straight into the layer with hard edges; only the area's box can change, so history
  // compares only that.
  const fill = maskPainter(mask, doc.width, doc.height, state.color);
  if (!fill) return;
  addMainToRecent();
  commitPaint(fill.draw, fill.box, layerPixels);
}

export const bucketTool = {
  // Acts at the press and takes no press (nothing follows it).
  down(p) {
    floodFill(p);
    return null;
  },
};

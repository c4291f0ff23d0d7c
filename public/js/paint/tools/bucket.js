// Bucket: a click fills the area of close colours around it with the main colour, grown under
// anti-aliased line art by "Fill under lines", looking at the active layer or at all layers.
import { state, opt } from '../../state.js';
import { active, cv } from '../../core/document.js';
import { flatten, compositeOpFor } from '../../core/render.js';
import { pushTiles } from '../../core/history.js';
import { fillMaskTiles } from '../../core/tiles.js';
import { hexToRgb } from '../../core/colour.js';
import { floodMask, floodMaskData } from '../flood-fill.js';
import { growMask, maskPainter, readPixels } from '../masks.js';
import { ts } from '../brush-engine.js';
import { needEditable } from './editable.js';
import { commitPaint, addMainToRecent } from './paint-into.js';

// The RGBA value every filled pixel of the layer takes when the fill lands
// as it is: no selection, full opacity, painted over or erased (not kept to
// the layer's alpha). Null when the canvas must blend it.
function plainFillValue(layer) {
  if (state.sel || ts().opacity < 100) return null;
  const op = compositeOpFor(layer, state.transparentMode);
  if (op === 'destination-out') return [0, 0, 0, 0];
  if (op !== 'source-over') return null;
  const [r, g, b] = hexToRgb(state.color);
  return [r, g, b, 255];
}

// The fill's two masks, kept between clicks on documents of one size: a
// large new array is memory the system hands over page by page, which on a
// big canvas costs more than working out the fill.
let scratch = null;
function masks(n) {
  if (!scratch || scratch[0].length !== n) scratch = [new Uint8Array(n), new Uint8Array(n)];
  return scratch;
}

// The bucket's action at document point p: one pixel entry, clipped to the selection.
export function floodFill(p) {
  if (!needEditable()) return;
  const doc = state.doc;
  const x0 = Math.floor(p.x), y0 = Math.floor(p.y);
  if (x0 < 0 || y0 < 0 || x0 >= doc.width || y0 >= doc.height) return;
  const layer = active();
  const plain = plainFillValue(layer);
  // the layer's own pixels, read once: for the fill and for its history entry
  const layerPixels = opt.fillAll && !plain ? null : readPixels(cv(layer));
  const [found, grown] = masks(doc.width * doc.height);
  const area = opt.fillAll ? null : {};
  let mask = opt.fillAll
    ? floodMask(flatten(), x0, y0, opt.fillTol)
    : floodMaskData(layerPixels, doc.width, doc.height, x0, y0, opt.fillTol, found, area);
  // growing a fill of the whole layer adds nothing; any other grows around its box
  const whole = area && area.count === doc.width * doc.height;
  if (opt.fillExpand > 0 && !whole) mask = growMask(mask, doc.width, doc.height, opt.fillExpand, grown, area);
  if (plain) {
    // the filled pixels are known: written once over the changed box, and
    // recorded from the pixels read for the fill
    const { tiles, box, any } = fillMaskTiles(layerPixels, doc.width, doc.height, mask, plain);
    if (!any) return;
    addMainToRecent();
    if (box) cv(layer).getContext('2d').putImageData(new ImageData(layerPixels, doc.width, doc.height), 0, 0, box.x, box.y, box.w, box.h);
    pushTiles(layer, tiles, box);
    return;
  }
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

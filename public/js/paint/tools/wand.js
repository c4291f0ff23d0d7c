// Magic wand: a click selects the area of close colours around it; Shift adds it to the
// selection, Alt removes it. Works on any layer, locked and hidden ones included.
import { state, opt } from '../../state.js';
import { active, cv } from '../../core/document.js';
import { flatten } from '../../core/render.js';
import { floodMask } from '../flood-fill.js';
import { maskCanvas } from '../masks.js';
import { combineSelMask, setSelBytes } from '../selection.js';
import { selCombo } from './select.js';

// The wand's action at document point p with the press's modifier keys.
export function wandAt(p, e) {
  const doc = state.doc;
  const layer = active();
  if (!doc || !layer) return;
  const x0 = Math.floor(p.x), y0 = Math.floor(p.y);
  if (x0 < 0 || y0 < 0 || x0 >= doc.width || y0 >= doc.height) return;
  const combo = selCombo(e);
  if (combo === 'sub' && !state.sel) return;
  const source = opt.wandAll ? flatten() : cv(layer);
  const bytes = floodMask(source, x0, y0, opt.wandTol);
  if (combo === 'new' || !state.sel) setSelBytes(bytes);
  else combineSelMask(maskCanvas(bytes, doc.width, doc.height), combo);
}

export const wandTool = {
  // Acts at the press and takes no press (nothing follows it).
  down(p, e) {
    wandAt(p, e);
    return null;
  },
};

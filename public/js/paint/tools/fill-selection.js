// Fill selection: a click fills the selection (or the whole layer) with the main colour.
import { state } from '../../state.js';
import { needEditable } from './editable.js';
import { commitPaint, addMainToRecent } from './paint-into.js';

// Fills the whole canvas rectangle, clipped to the selection, as one pixel entry.
export function fillSelection() {
  if (!needEditable()) return;
  addMainToRecent();
  const { width, height } = state.doc;
  commitPaint((ctx) => {
    ctx.fillStyle = state.color;
    ctx.fillRect(0, 0, width, height);
  });
}

export const fillSelTool = {
  // Acts at the press and takes no press (nothing follows it).
  down() {
    fillSelection();
    return null;
  },
};

// Eyedropper: picks the colour of the picture as shown, at the press and at every move.
import { state, work } from '../../state.js';
import { rgbToHex } from '../../core/colour.js';
import { setMain } from '../../core/colour-state.js';

// Makes the colour shown at document point p (onion skin, show-only-active and previews
// included) the main colour; nothing outside the canvas or over a transparent pixel.
export function pickColorAt(p) {
  const doc = state.doc;
  const view = work.view;
  if (!doc || !view) return;
  const x = Math.floor(p.x), y = Math.floor(p.y);
  if (x < 0 || y < 0 || x >= doc.width || y >= doc.height) return;
  const d = view.getContext('2d').getImageData(x, y, 1, 1).data;
  if (d[3] === 0) return;
  setMain(rgbToHex(d[0], d[1], d[2]));
}

export const eyedropperTool = {
  // The press picks at every move until the release.
  down(p) {
    pickColorAt(p);
    return {};
  },
  move(press, p) {
    pickColorAt(p);
  },
};

// Smudge: drags paint along the stroke like a finger, in premultiplied colour. Writes straight
// into the active layer while the pointer moves and records one pixel entry at the release.
import { state } from '../../state.js';
import { emit } from '../../core/signals.js';
import { active, cv, LAYER_CANVAS_OPTS } from '../../core/document.js';
import { tileRecorder } from '../../core/history.js';
import { requestRender } from '../../core/render.js';
import { ts } from '../brush-engine.js';
import { selMask } from '../selection.js';
import { needEditable } from './editable.js';
import {
  smudgeSize, smudgeStrength, smudgeMask, squareOrigin, premulCells, smudgeCells,
} from '../smudge-core.js';

// The sz x sz pixels of a canvas with their top-left at (x0, y0); outside reads transparent.
function readSquare(c, x0, y0, sz) {
  return c.getContext('2d', LAYER_CANVAS_OPTS).getImageData(x0, y0, sz, sz);
}

// The premultiplied square of side sz centred at (cx, cy): four numbers per pixel, colours
// 0..255 times alpha, alpha 0..1.
export function readPremul(c, cx, cy, sz) {
  const [x0, y0] = squareOrigin(cx, cy, sz);
  return premulCells(readSquare(c, x0, y0, sz).data);
}

// One stamp of the press state at (cx, cy) with a strength 0..1.
export function smudgeStamp(st, cx, cy, strength) {
  const [x0, y0] = squareOrigin(cx, cy, st.sz);
  st.rec?.touch({ x: x0, y: y0, w: st.sz, h: st.sz });
  const img = readSquare(st.canvas, x0, y0, st.sz);
  let selAlpha = null;
  const m = state.sel ? selMask() : null;
  if (m) {
    const d = m.getContext('2d', LAYER_CANVAS_OPTS).getImageData(x0, y0, st.sz, st.sz).data;
    selAlpha = st.selAlpha;
    for (let i = 0, j = 3; i < selAlpha.length; i++, j += 4) selAlpha[i] = d[j];
  }
  smudgeCells(img.data, st.carry, st.mask, selAlpha, strength, !!st.layer.alphaLock);
  st.canvas.getContext('2d', LAYER_CANVAS_OPTS).putImageData(img, x0, y0);
}

export const smudgeTool = {
  down(p) {
    const layer = active();
    if (!layer || !needEditable()) return null;
    const c = cv(layer);
    const sz = smudgeSize(ts().size);
    const st = {
      layer,
      canvas: c,
      rec: tileRecorder(layer), // keeps only the tiles the stamps touch
      last: { x: p.x, y: p.y },
      sz,
      mask: smudgeMask(sz),
      selAlpha: new Uint8Array(sz * sz),
      carry: readPremul(c, p.x, p.y, sz),
    };
    st.cancel = () => {
      st.rec.putBack();
      requestRender();
    };
    return st;
  },
  move(st, p) {
    const dx = p.x - st.last.x, dy = p.y - st.last.y;
    const dist = Math.hypot(dx, dy);
    const step = Math.max(1, 0.1 * st.sz);
    if (dist < step) return;
    const n = Math.ceil(dist / step);
    const strength = smudgeStrength(ts().opacity, p.pr ?? 1);
    for (let i = 1; i <= n; i++) smudgeStamp(st, st.last.x + dx * i / n, st.last.y + dy * i / n, strength);
    st.last = { x: p.x, y: p.y };
    requestRender();
  },
  up(st) {
    st.rec.push();
    emit('pixels');
    requestRender();
  },
};

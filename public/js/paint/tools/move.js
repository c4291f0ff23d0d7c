// Move: drags the active layer, or with a selection only the pixels inside it together with
// the selection itself. The layer changes directly during the drag; the release records one
// pixel entry; Escape puts back both the pixels and the selection.
import { state } from '../../state.js';
import { emit } from '../../core/signals.js';
import { newCanvas, copyCanvas } from '../../core/canvas.js';
import { active, cv } from '../../core/document.js';
import { pushChanged, pxOp } from '../../core/history.js';
import { requestRender } from '../../core/render.js';
import { bumpCanvas } from '../../core/layer-png.js';
import { occupiedTiles, tilesBounds, unionRect } from '../../core/tiles.js';
import { movedSel, restoreSel, selReach } from '../selection.js';
import { needEditable } from './editable.js';

// Puts the press's selection moved by the press state's (dx, dy) in place.
export function moveSelTo(st) {
  if (!st.sel0) return;
  restoreSel(movedSel(st.sel0, st.dx, st.dy));
}

// Puts a canvas's pixels back into a layer canvas.
function putBack(c, src) {
  const ctx = c.getContext('2d');
  ctx.save();
  ctx.globalCompositeOperation = 'copy';
  ctx.globalAlpha = 1;
  ctx.drawImage(src, 0, 0);
  ctx.restore();
}

// The layer and the selection exactly as they were at the press: what Escape does, and what
// a drag that comes back to its start leaves (lifted pixels laid over the cleared base would
// lose alpha along a soft selection edge).
function putBackAsPressed(st) {
  putBack(st.canvas, st.before);
  bumpCanvas(st.canvas); // a save during the drag may have kept the moved pixels
  if (st.sel0) restoreSel(st.sel0);
  requestRender();
}

// The area a drag of a selection changed: the selection's box where it was
// and where it went, grown by a pixel for its soft edge. Null (the whole
// layer) without a selection.
export function movedBounds(st) {
  const b = selReach(st.sel0);
  return b && sweptBox(b, st.dx, st.dy);
}

// The area a drag of the whole layer changed: the box of its paint where it
// was and where it went (beyond both the layer is transparent before and
// after); an empty box for a layer with no paint. `pixels` are the layer's
// RGBA bytes at the press.
export function layerMoveBounds(pixels, w, h, dx, dy) {
  const b = tilesBounds(occupiedTiles(pixels, w, h));
  return b ? sweptBox(b, dx, dy) : { x: 0, y: 0, w: 0, h: 0 };
}

// A box where it was together with where a move by (dx, dy) took it.
function sweptBox(b, dx, dy) {
  return unionRect(b, { x: b.x + dx, y: b.y + dy, w: b.w, h: b.h });
}

export const moveTool = {
  down(p) {
    if (!needEditable()) return null;
    const layer = active();
    const c = cv(layer);
    const st = { layer, canvas: c, press: p, dx: 0, dy: 0, before: copyCanvas(c), sel0: state.sel };
    if (st.sel0) {
      const { width: w, height: h } = c;
      st.lifted = newCanvas(w, h);
      const lc = st.lifted.getContext('2d');
      lc.save();
      lc.clip(st.sel0.path, 'nonzero');
      lc.drawImage(st.before, 0, 0);
      lc.restore();
      st.base = copyCanvas(st.before);
      const bc = st.base.getContext('2d');
      bc.save();
      bc.clip(st.sel0.path, 'nonzero');
      bc.clearRect(0, 0, w, h);
      bc.restore();
    }
    st.cancel = () => putBackAsPressed(st);
    return st;
  },
  move(st, p) {
    const dx = Math.round(p.x - st.press.x), dy = Math.round(p.y - st.press.y);
    if (dx === st.dx && dy === st.dy) return;
    st.dx = dx;
    st.dy = dy;
    if (dx === 0 && dy === 0) {
      putBackAsPressed(st);
      return;
    }
    const ctx = st.canvas.getContext('2d');
    ctx.save();
    ctx.globalCompositeOperation = 'source-over';
    ctx.globalAlpha = 1;
    ctx.clearRect(0, 0, st.canvas.width, st.canvas.height);
    if (st.sel0) {
      ctx.drawImage(st.base, 0, 0);
      ctx.drawImage(st.lifted, dx, dy);
      moveSelTo(st);
    } else {
      ctx.drawImage(st.before, dx, dy);
    }
    ctx.restore();
    requestRender();
  },
  up(st) {
    if (st.dx === 0 && st.dy === 0) {
      putBackAsPressed(st);
      return;
    }
    if (st.sel0) {
      pushChanged(st.layer, st.before, movedBounds(st));
    } else {
      const { width: w, height: h } = st.before;
      const pixels = st.before.getContext('2d').getImageData(0, 0, w, h).data;
      pushChanged(st.layer, st.before, layerMoveBounds(pixels, w, h, st.dx, st.dy), pixels);
    }
    emit('pixels');
    requestRender();
  },
};

// Nudges the whole active layer by (dx, dy) pixels as one recorded edit (the arrow keys with
// the Move tool); pixels pushed beyond the canvas are lost.
export function nudgeLayer(dx, dy) {
  if (!state.doc || !needEditable()) return;
  const layer = active();
  const c = cv(layer);
  const copy = copyCanvas(c);
  pxOp(layer, (ctx) => {
    ctx.clearRect(0, 0, c.width, c.height);
    ctx.drawImage(copy, dx, dy);
  });
}

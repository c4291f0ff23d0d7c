// Transform: choosing the tool lifts the layer's selected part (or all that is
// drawn on it) into a box; dragging inside moves it, a handle resizes it
// (Shift on a corner keeps the shape), outside turns it (Shift in 15-degree
// steps). The box and its handles are drawn on the overlay.
import { state, view } from '../../state.js';
import { on } from '../../core/signals.js';
import { setViewportCursor } from '../viewport-cursor.js';
import { startTransform, transformChanged } from '../transform.js';
import { tfZone, zoneCursor, dragBox, tfCorners, tfHandles } from '../transform-geometry.js';

const EDGE = '#f2780f';
const HANDLE_LINE = '#a33f05';

export const transformTool = {
  activate() {
    startTransform();
  },
  hover(p) {
    setViewportCursor(zoneCursor(tfZone(state.tf, p, view.scale)));
  },
  down(p) {
    if (!state.tf) startTransform();
    const t = state.tf;
    if (!t) return null;
    return {
      zone: tfZone(t, p, view.scale),
      from: { x: p.x, y: p.y },
      t0: { w: t.w, h: t.h, cx: t.cx, cy: t.cy, sx: t.sx, sy: t.sy, rot: t.rot },
    };
  },
  move(press, p, e) {
    const t = state.tf;
    if (!t) return;
    Object.assign(t, dragBox(press.t0, press.zone, press.from, p, !!e?.shiftKey));
    transformChanged();
  },
  up() {},
};

// The box's outline and handles, in document space (px: one screen pixel).
function drawBox({ ctx, px }) {
  const t = state.tf;
  if (!t || state.tool !== 'operation') return;
  ctx.lineWidth = 1.5 * px;
  ctx.setLineDash([]);
  ctx.beginPath();
  tfCorners(t).forEach((p, i) => (i ? ctx.lineTo(p.x, p.y) : ctx.moveTo(p.x, p.y)));
  ctx.closePath();
  ctx.strokeStyle = EDGE;
  ctx.stroke();
  const half = 5 * px;
  ctx.fillStyle = '#fff';
  ctx.strokeStyle = HANDLE_LINE;
  for (const h of tfHandles(t)) {
    ctx.fillRect(h.x - half, h.y - half, 2 * half, 2 * half);
    ctx.strokeRect(h.x - half, h.y - half, 2 * half, 2 * half);
  }
}

on('overlay-draw', drawBox);

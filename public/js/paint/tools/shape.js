// Shapes: a drag draws a line, rectangle or ellipse in the main colour; Shift keeps lines at
// multiples of 45 degrees and rectangles and ellipses even.
import { state, opt } from '../../state.js';
import { ts } from '../brush-engine.js';
import { needEditable } from './editable.js';
import { commitPaint, previewPaint, dropPreview, addMainToRecent } from './paint-into.js';

// The end of a line from a towards b; with `even`, its angle rounded to a multiple of 45 degrees
// and its length kept.
export function lineEnd(a, b, even) {
  if (!even) return { x: b.x, y: b.y };
  const len = Math.hypot(b.x - a.x, b.y - a.y);
  const step = Math.PI / 4;
  const ang = Math.round(Math.atan2(b.y - a.y, b.x - a.x) / step) * step;
  return { x: a.x + Math.cos(ang) * len, y: a.y + Math.sin(ang) * len };
}

// The size (w, h) of a rectangle from a to b; with `even`, both max(|w|, |h|) with their own
// signs (zero counts as positive).
export function boxSize(a, b, even) {
  let w = b.x - a.x, h = b.y - a.y;
  if (even) {
    const s = Math.max(Math.abs(w), Math.abs(h));
    w = w < 0 ? -s : s;
    h = h < 0 ? -s : s;
  }
  return { w, h };
}

// Draws the shape of a press state {a, b, shift} on ctx in the main colour (the caller clips
// and sets opacity and operation). Shapes are always anti-aliased.
export function drawShape(ctx, st) {
  ctx.lineWidth = ts().size;
  ctx.lineCap = 'round';
  ctx.lineJoin = 'round';
  ctx.strokeStyle = state.color;
  ctx.fillStyle = state.color;
  ctx.imageSmoothingEnabled = true;
  ctx.beginPath();
  if (opt.shapeType === 'line') {
    const e = lineEnd(st.a, st.b, st.shift);
    ctx.moveTo(st.a.x, st.a.y);
    ctx.lineTo(e.x, e.y);
    ctx.stroke();
    return;
  }
  const { w, h } = boxSize(st.a, st.b, st.shift);
  if (opt.shapeType === 'rect') ctx.rect(st.a.x, st.a.y, w, h);
  else ctx.ellipse(st.a.x + w / 2, st.a.y + h / 2, Math.abs(w / 2), Math.abs(h / 2), 0, 0, Math.PI * 2);
  if (opt.shapeFill) ctx.fill();
  else ctx.stroke();
}

export const shapeTool = {
  down(p, e) {
    if (!needEditable()) return null;
    return { a: p, b: p, shift: !!(e && e.shiftKey), cancel: dropPreview };
  },
  move(st, p, e) {
    st.b = p;
    st.shift = !!(e && e.shiftKey);
    previewPaint((ctx) => drawShape(ctx, st));
  },
  up(st) {
    dropPreview();
    if (Math.hypot(st.b.x - st.a.x, st.b.y - st.a.y) < 2) return;
    addMainToRecent();
    const done = { ...st };
    commitPaint((ctx) => drawShape(ctx, done));
  },
};

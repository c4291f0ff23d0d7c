// Gradient: a drag from a to b fills the canvas (inside the selection) with a linear or
// circular gradient from the main colour to transparent, or to the second colour.
import { state, opt } from '../../state.js';
import { hexToRgb } from '../../core/colour.js';
import { needEditable } from './editable.js';
import { commitPaint, previewPaint, dropPreview } from './paint-into.js';

// The main colour with alpha 0, as a CSS colour.
function clearOf(hex) {
  const [r, g, b] = hexToRgb(hex);
  return `rgba(${r},${g},${b},0)`;
}

// Fills the whole canvas rectangle on ctx with the gradient from a to b ("linear"), or centred
// at a with radius |b - a| ("radial"). The caller sets clip, opacity and operation.
export function fillGradient(ctx, a, b, w, h) {
  const g = opt.gradType === 'radial'
    ? ctx.createRadialGradient(a.x, a.y, 0, a.x, a.y, Math.hypot(b.x - a.x, b.y - a.y))
    : ctx.createLinearGradient(a.x, a.y, b.x, b.y);
  g.addColorStop(0, state.color);
  g.addColorStop(1, opt.gradBg ? state.bgColor : clearOf(state.color));
  ctx.fillStyle = g;
  ctx.fillRect(0, 0, w, h);
}

// The drawing of a gradient from a to b for paintInto (clipped, tool opacity, write rule).
export function drawGradient(a, b) {
  const { width, height } = state.doc;
  return (ctx) => fillGradient(ctx, a, b, width, height);
}

export const gradientTool = {
  down(p) {
    if (!needEditable()) return null;
    return { a: p, b: p, cancel: dropPreview };
  },
  move(st, p) {
    st.b = p;
    if (Math.hypot(st.b.x - st.a.x, st.b.y - st.a.y) > 0) previewPaint(drawGradient(st.a, st.b));
  },
  up(st) {
    dropPreview();
    if (Math.hypot(st.b.x - st.a.x, st.b.y - st.a.y) < 2) return;
    commitPaint(drawGradient(st.a, st.b));
  },
};

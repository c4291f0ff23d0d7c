// Select, Lasso and Lasso fill: one tool object. A drag draws a rectangle, an ellipse or a
// lasso loop; Select and Lasso make it the selection (Shift adds, Alt removes), Lasso fill
// fills it with the main colour inside the existing selection.
import { state, opt } from '../../state.js';
import { setSelPath, deselect } from '../selection.js';
import { needEditable } from './editable.js';
import { commitPaint, addMainToRecent } from './paint-into.js';

// The combination a press asks for: "add" with Shift, else "sub" with Alt, else "new".
export function selCombo(e) {
  if (e && e.shiftKey) return 'add';
  if (e && e.altKey) return 'sub';
  return 'new';
}

// The box spanned by two points with its edges on whole pixels: {x, y, w, h}, w, h >= 0.
// Rectangles and ellipses get whole-pixel boxes so that a filled rectangle has no
// half-covered border at zooms that put the pointer between pixels.
export function spanBox(a, b) {
  const x0 = Math.round(Math.min(a.x, b.x)), x1 = Math.round(Math.max(a.x, b.x));
  const y0 = Math.round(Math.min(a.y, b.y)), y1 = Math.round(Math.max(a.y, b.y));
  return { x: x0, y: y0, w: x1 - x0, h: y1 - y0 };
}

// The bounding box of a list of points.
export function pointsBox(pts) {
  let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
  for (const p of pts) {
    if (p.x < x0) x0 = p.x;
    if (p.y < y0) y0 = p.y;
    if (p.x > x1) x1 = p.x;
    if (p.y > y1) y1 = p.y;
  }
  return { x: x0, y: y0, w: x1 - x0, h: y1 - y0 };
}

// Whether a finished gesture is too small to make a shape.
export function tooSmall(mode, pts, r) {
  if (mode === 'lasso') return pts.length < 3;
  return r.w < 2 || r.h < 2;
}

// The path of a finished gesture and its box.
function gesturePath(mode, pts, r) {
  const path = new Path2D();
  if (mode === 'lasso') {
    pts.forEach((p, i) => (i ? path.lineTo(p.x, p.y) : path.moveTo(p.x, p.y)));
    path.closePath();
    return { path, box: pointsBox(pts) };
  }
  if (mode === 'ellipse') path.ellipse(r.x + r.w / 2, r.y + r.h / 2, r.w / 2, r.h / 2, 0, 0, Math.PI * 2);
  else path.rect(r.x, r.y, r.w, r.h);
  return { path, box: r };
}

export const selectTool = {
  down(p, e) {
    const tool = state.tool;
    return {
      selDraft: true,
      tool,
      fill: tool === 'lassofill',
      mode: tool === 'select' ? opt.selMode : 'lasso',
      combo: selCombo(e),
      a: p,
      b: p,
      pts: [p],
    };
  },
  move(st, p) {
    st.b = p;
    st.pts.push(p);
  },
  up(st) {
    const r = spanBox(st.a, st.b);
    if (tooSmall(st.mode, st.pts, r)) {
      if (st.combo === 'new' && !st.fill) deselect();
      return;
    }
    const { path, box } = gesturePath(st.mode, st.pts, r);
    if (st.fill) {
      if (!needEditable()) return;
      addMainToRecent();
      commitPaint((ctx) => {
        ctx.fillStyle = state.color;
        ctx.fill(path, 'nonzero');
      });
      return;
    }
    setSelPath(path, box, st.combo);
  },
};

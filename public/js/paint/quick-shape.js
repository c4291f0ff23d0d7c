// Quick shapes: whether a held-still stroke becomes a line or an ellipse, and
// the points that redraw it. Points are {x, y, pr} in document pixels.

export const HOLD_MS = 600;
export const MIN_POINTS = 6;
export const MIN_SCREEN_LENGTH = 30;
// Points on an ellipse's outline (its first point repeated at the end).
export const ELLIPSE_STEPS = 160;

// A hold timer that fires this much after its time ran behind a busy page:
// the moves queued meanwhile are taken in before the stroke is judged.
export const LATE_MS = 50;

// What an input point means for the wait for a held-still pen, judged by
// the events' own times (a busy page takes in late moves all at once):
// "moved" when it left the anchor by more than `slop` screen pixels (the
// wait starts again there), "held" when the pen stayed put for HOLD_MS,
// else "waiting". anchor and p are {x, y, t}; scale is screen px per
// document px.
export function holdStep(anchor, p, scale, slop) {
  if (Math.hypot(p.x - anchor.x, p.y - anchor.y) * scale > slop) return 'moved';
  return p.t - anchor.t >= HOLD_MS ? 'held' : 'waiting';
}

// Path length of a list of points (document pixels).
export function pathLength(pts) {
  let len = 0;
  for (let i = 1; i < pts.length; i++) len += Math.hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y);
  return len;
}

// The shape a stroke becomes, or null: {type: 'line', a, b, pr} or
// {type: 'ellipse', cx, cy, rx, ry, pr}. `scale` is screen px per document px.
export function decideQuickShape(raw, scale) {
  if (raw.length < MIN_POINTS) return null;
  if (pathLength(raw) * scale < MIN_SCREEN_LENGTH) return null;
  let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity, prSum = 0;
  for (const p of raw) {
    x0 = Math.min(x0, p.x); y0 = Math.min(y0, p.y);
    x1 = Math.max(x1, p.x); y1 = Math.max(y1, p.y);
    prSum += p.pr;
  }
  const pr = prSum / raw.length;
  const a = raw[0];
  const b = raw[raw.length - 1];
  const big = Math.max(x1 - x0, y1 - y0);
  if (Math.hypot(a.x - b.x, a.y - b.y) < 0.3 * big) {
    return { type: 'ellipse', cx: (x0 + x1) / 2, cy: (y0 + y1) / 2, rx: (x1 - x0) / 2, ry: (y1 - y0) / 2, pr };
  }
  return { type: 'line', a: { x: a.x, y: a.y }, b: { x: b.x, y: b.y }, pr };
}

// The points that draw a shape, all at its mean pressure.
export function shapePoints(shape) {
  const pr = shape.pr;
  if (shape.type === 'line') return [{ x: shape.a.x, y: shape.a.y, pr }, { x: shape.b.x, y: shape.b.y, pr }];
  const out = [];
  for (let i = 0; i <= ELLIPSE_STEPS; i++) {
    const t = (i / ELLIPSE_STEPS) * Math.PI * 2;
    out.push({ x: shape.cx + Math.cos(t) * shape.rx, y: shape.cy + Math.sin(t) * shape.ry, pr });
  }
  return out;
}

// The toast shown when a shape starts.
export function shapeMessage(shape) {
  return shape.type === 'ellipse' ? 'Shape: ellipse' : 'Shape: straight line — keep holding to adjust';
}

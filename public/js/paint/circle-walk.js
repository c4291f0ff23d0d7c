// Walking along a snap circle so fast strokes follow the arc instead of
// cutting across it: about one point per 2 document pixels of arc.

// The points from prev to p along the circle about c at p's distance (prev excluded, p's end included).
export function arcPoints(prev, p, c) {
  const r = Math.hypot(p.x - c.x, p.y - c.y);
  const a0 = Math.atan2(prev.y - c.y, prev.x - c.x);
  let da = Math.atan2(p.y - c.y, p.x - c.x) - a0;
  while (da > Math.PI) da -= Math.PI * 2;
  while (da < -Math.PI) da += Math.PI * 2;
  const n = Math.max(1, Math.ceil((Math.abs(da) * r) / 2));
  const out = [];
  for (let i = 1; i <= n; i++) {
    const a = a0 + (da * i) / n;
    out.push({ x: c.x + Math.cos(a) * r, y: c.y + Math.sin(a) * r, pr: prev.pr + ((p.pr - prev.pr) * i) / n });
  }
  return out;
}

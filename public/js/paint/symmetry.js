// Symmetric stamp positions about a centre (cx, cy), document pixels.

export const SYM_MODES = ['off', 'v', 'h', 'quad', 'radial'];

// The points symmetric to p for a mode ("off", "v", "h", "quad", "radial"), p first.
export function symmetricPoints(p, mode, radialN, cx, cy) {
  const pr = p.pr;
  switch (mode) {
    case 'v':
      return [p, { x: 2 * cx - p.x, y: p.y, pr }];
    case 'h':
      return [p, { x: p.x, y: 2 * cy - p.y, pr }];
    case 'quad':
      return [p, { x: 2 * cx - p.x, y: p.y, pr }, { x: p.x, y: 2 * cy - p.y, pr },
        { x: 2 * cx - p.x, y: 2 * cy - p.y, pr }];
    case 'radial': {
      const n = Math.max(1, Math.floor(radialN) || 1);
      const out = [p];
      const dx = p.x - cx;
      const dy = p.y - cy;
      for (let i = 1; i < n; i++) {
        const a = (i * Math.PI * 2) / n;
        const c = Math.cos(a);
        const s = Math.sin(a);
        out.push({ x: cx + dx * c - dy * s, y: cy + dx * s + dy * c, pr });
      }
      return out;
    }
    default:
      return [p];
  }
}

// The radial slice count from a field's text: clamped to 3..24, 6 when not a number.
export function radialCount(v) {
  const n = Math.round(Number(v));
  if (!Number.isFinite(n) || String(v).trim() === '') return 6;
  return Math.max(3, Math.min(24, n));
}

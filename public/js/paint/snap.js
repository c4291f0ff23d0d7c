// Snapping of freehand points to guides. Points are {x, y, pr} in document
// pixels; the pressure passes through unchanged.

// Snap modes with their labels (toolbar tips and the Snap menu), in order.
export const SNAP_MODES = [
  ['off', 'Snap off'],
  ['parallel', 'Parallel lines'],
  ['crisscross', 'Criss-cross (straight across or down)'],
  ['vanish', 'Vanishing point'],
  ['radial', 'Radial (lines from the centre)'],
  ['circle', 'Circle'],
];

// Screen pixels a criss-cross stroke must travel before its axis is chosen.
export const CRISSCROSS_DEAD_ZONE = 5;

function project(p, o, ux, uy) {
  const t = (p.x - o.x) * ux + (p.y - o.y) * uy;
  return { x: o.x + t * ux, y: o.y + t * uy, pr: p.pr };
}

// The snapped point. `opts`: mode, angle (radians), centre {x, y} (already
// resolved to the canvas centre when unset), scale (screen px per document px).
// `st` keeps the criss-cross axis (`axis`) once chosen for the stroke.
export function snapPoint(p, start, st, opts) {
  const { mode, angle = 0, centre, scale = 1 } = opts;
  switch (mode) {
    case 'parallel':
      return project(p, start, Math.cos(angle), Math.sin(angle));
    case 'crisscross': {
      if (st.axis == null) {
        const far = Math.hypot(p.x - start.x, p.y - start.y) * scale;
        if (far < CRISSCROSS_DEAD_ZONE) return { x: start.x, y: start.y, pr: p.pr };
        const a = Math.atan2(p.y - start.y, p.x - start.x) - angle;
        st.axis = Math.abs(Math.cos(a)) >= Math.abs(Math.sin(a)) ? angle : angle + Math.PI / 2;
      }
      return project(p, start, Math.cos(st.axis), Math.sin(st.axis));
    }
    case 'circle': {
      const c = centre;
      const R = Math.hypot(start.x - c.x, start.y - c.y) || 1;
      const dx = p.x - c.x;
      const dy = p.y - c.y;
      const len = Math.hypot(dx, dy);
      if (len === 0) return { x: c.x + R, y: c.y, pr: p.pr };
      return { x: c.x + (dx / len) * R, y: c.y + (dy / len) * R, pr: p.pr };
    }
    case 'vanish':
    case 'radial': {
      const c = centre;
      const a = Math.atan2(start.y - c.y, start.x - c.x);
      return project(p, c, Math.cos(a), Math.sin(a));
    }
    default:
      return p;
  }
}

// The angle in whole degrees of a Shift+Alt drag, or null when it is 4 document pixels or shorter.
export function dragAngle(a, b) {
  if (Math.hypot(b.x - a.x, b.y - a.y) <= 4) return null;
  return Math.atan2(b.y - a.y, b.x - a.x);
}

// The view's arithmetic: the document-to-screen matrix, its inverse, keeping
// a document point under a screen point, fit, wheel and two-finger gestures.
// Pure: plain numbers and {a, b, c, d, e, f} matrices laid out like a 2D
// DOMMatrix (x' = a x + c y + e, y' = b x + d y + f). Screen coordinates are
// CSS pixels from the viewport's top-left; document coordinates are pixels.

export const MIN_SCALE = 0.02;
export const MAX_SCALE = 64;

// Clamps a number into lo..hi.
export function clamp(v, lo, hi) {
  return v < lo ? lo : v > hi ? hi : v;
}

// The view matrix: scale (mirrored in x when flipped), then rotate by `rot`
// degrees clockwise on screen, then translate; without translation when asked.
export function viewMatrix(v, withTranslation = true) {
  const r = (v.rot * Math.PI) / 180;
  const cos = Math.cos(r);
  const sin = Math.sin(r);
  const sx = v.flip ? -v.scale : v.scale;
  const sy = v.scale;
  return {
    a: cos * sx, b: sin * sx,
    c: -sin * sy, d: cos * sy,
    e: withTranslation ? v.tx : 0, f: withTranslation ? v.ty : 0,
  };
}

// Applies a matrix to a point.
export function applyMatrix(m, x, y) {
  return { x: m.a * x + m.c * y + m.e, y: m.b * x + m.d * y + m.f };
}

// The inverse of an invertible 2D matrix.
export function invertMatrix(m) {
  const det = m.a * m.d - m.b * m.c;
  if (!det) throw new Error('the view matrix cannot be inverted');
  return {
    a: m.d / det, b: -m.b / det,
    c: -m.c / det, d: m.a / det,
    e: (m.c * m.f - m.d * m.e) / det,
    f: (m.b * m.e - m.a * m.f) / det,
  };
}

// Screen point -> document point under view `v`.
export function screenToDocPoint(v, sx, sy) {
  return applyMatrix(invertMatrix(viewMatrix(v)), sx, sy);
}

// Document point -> screen point under view `v`.
export function docToScreenPoint(v, x, y) {
  return applyMatrix(viewMatrix(v), x, y);
}

// Sets v.tx, v.ty so that document point p lands on screen point (sx, sy)
// with the view's current scale, rotation and mirror.
export function anchorPoint(v, p, sx, sy) {
  const m = viewMatrix(v, false);
  const q = applyMatrix(m, p.x, p.y);
  v.tx = sx - q.x;
  v.ty = sy - q.y;
}

// Zoom of a fit: 20 px margins, small documents enlarged at most four times.
// How the view canvas is scaled on screen: sharp document pixels above
// 250 %, and from 100 % on a screen of two or more device pixels per CSS
// pixel (else each document pixel would show as a smoothed 2 x 2 blur).
export function viewRendering(scale, devicePixelRatio = 1) {
  return scale > 2.5 || (scale >= 1 && devicePixelRatio >= 2) ? 'pixelated' : 'auto';
}

export function fitScale(vw, vh, dw, dh) {
  return Math.min((vw - 40) / dw, (vh - 40) / dh, 4);
}

// The rotation as shown on the reset button: rounded, within 0..359.
export function rotationLabel(rot) {
  const r = Math.round((((rot % 360) + 360) % 360)) % 360;
  return `${r}°`;
}

// The zoom as shown in the status bar, e.g. "400%".
export function zoomLabel(scale) {
  return `${Math.round(scale * 100)}%`;
}

// What a wheel event does: {kind: 'rotate', deg} with Alt, {kind: 'pan', dx}
// with Shift (no Ctrl), else {kind: 'zoom', factor}. Ctrl (also a touchpad
// pinch) zooms faster. Browsers that turn Shift+wheel into a sideways scroll
// report it in deltaX; that is taken when deltaY is 0.
export function wheelAction(e) {
  if (e.altKey) return { kind: 'rotate', deg: e.deltaY > 0 ? 5 : -5 };
  if (e.shiftKey && !e.ctrlKey) return { kind: 'pan', dx: -(e.deltaY || e.deltaX || 0) };
  const k = e.ctrlKey ? 0.01 : 0.0015;
  return { kind: 'zoom', factor: Math.exp(-e.deltaY * k) };
}

// Midpoint, distance and angle (degrees) of two screen points.
export function pairMetrics(p1, p2) {
  const dx = p2.x - p1.x;
  const dy = p2.y - p1.y;
  return {
    c: { x: (p1.x + p2.x) / 2, y: (p1.y + p2.y) / 2 },
    d: Math.hypot(dx, dy),
    a: (Math.atan2(dy, dx) * 180) / Math.PI,
  };
}

// Snaps a rotation to the nearest multiple of 90 degrees when within 4 of it.
export function snapRotation(r) {
  const k = Math.round(r / 90) * 90;
  return Math.abs(r - k) <= 4 ? k : r;
}

// Starts a two-finger gesture: notes the midpoint, the document point under
// it, the distance, the angle and the view's scale and rotation.
export function gestureStart(v, p1, p2) {
  const m = pairMetrics(p1, p2);
  return {
    c0: m.c,
    doc: screenToDocPoint(v, m.c.x, m.c.y),
    d0: m.d || 1,
    a0: m.a,
    lastA: m.a, // the angle at the previous move, for turning past 180°
    turn: 0,    // degrees turned since the start, continuous
    scale0: v.scale,
    rot0: v.rot,
  };
}

// Moves a two-finger gesture: sets the view's scale and rotation from the
// fingers and anchors the noted document point to their midpoint. Returns
// whether the gesture counts as moved for tap detection.
export function gestureMove(v, g, p1, p2) {
  const m = pairMetrics(p1, p2);
  v.scale = clamp((g.scale0 * m.d) / g.d0, MIN_SCALE, MAX_SCALE);
  let da = m.a - g.lastA; // the angle wraps at ±180°: take the shorter way
  if (da > 180) da -= 360;
  if (da < -180) da += 360;
  g.turn += da;
  g.lastA = m.a;
  v.rot = snapRotation(g.rot0 + g.turn);
  anchorPoint(v, g.doc, m.c.x, m.c.y);
  return Math.abs(m.d - g.d0) > 12 || Math.hypot(m.c.x - g.c0.x, m.c.y - g.c0.y) > 12;
}

// Snap settings as the toolbar, the Snap menu and Shift+Alt on the canvas change them.
import { paint } from '../state.js';
import { drawOverlay } from './overlay.js';
import { toast } from '../core/toast.js';
import { SNAP_MODES } from './snap.js';
import { snapAngleOf } from './press-route.js';

const ANGLE_MODES = new Set(['parallel', 'crisscross']);

// Chooses a snap mode, redraws the guides and says how to adjust it.
export function setSnap(mode) {
  if (!SNAP_MODES.some(([m]) => m === mode)) return;
  paint.snap = mode;
  drawOverlay();
  if (ANGLE_MODES.has(mode)) toast('Snap ▸ Set angle… changes the direction (or Shift+Alt drag on the canvas)');
  else if (mode !== 'off') toast('Shift+Alt+click on the canvas moves the centre');
}

// Puts the snap centre at a document point (Shift+Alt press).
export function setSnapFrom(p) {
  paint.snapCenter = { x: p.x, y: p.y };
  toast('Snap centre set');
  drawOverlay();
}

// Puts the snap centre back in the middle of the canvas.
export function centreSnap() {
  paint.snapCenter = null;
  drawOverlay();
}

// Ends a Shift+Alt drag: in the angle modes, a drag beyond 4 document pixels sets the angle.
export function snapDragEnd(a, b) {
  if (!ANGLE_MODES.has(paint.snap)) return;
  if (Math.hypot(b.x - a.x, b.y - a.y) <= 4) return;
  const r = snapAngleOf(Math.atan2(b.y - a.y, b.x - a.x));
  paint.snapAngle = r.angle;
  drawOverlay();
  toast(r.label);
}

// Sets the snap angle from whole degrees (0..180) and redraws the guides.
export function setSnapDegrees(deg) {
  const n = Number(deg);
  if (!Number.isFinite(n)) return;
  paint.snapAngle = (Math.max(0, Math.min(180, n)) * Math.PI) / 180;
  drawOverlay();
}

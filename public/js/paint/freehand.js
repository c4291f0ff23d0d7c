// The freehand stroke path shared by the brush, eraser, dot pen, select pen
// and select eraser: press, moves through snapping, stabilizer and circle
// walk, the hold-still quick shape, the release catch-up and thin ends. The
// stroke is drawn onto a target context (the stroke canvas); what happens
// with it at the end (layer write rule, selection mask) is the caller's.
import { state, prefs, paint, view } from '../state.js';
import { Stroke, mirrorPoints, noMirror } from './brush-engine.js';
import { snapPoint } from './snap.js';
import { smoothFactor, smoothToward, catchUpPoints } from './stabilizer.js';
import { arcPoints } from './circle-walk.js';
import { decideQuickShape, shapePoints, shapeMessage, holdStep, HOLD_MS, LATE_MS } from './quick-shape.js';
import { retaperPoints, retaperPreset } from './retaper.js';
import { requestPreviewRender } from '../core/render.js';
import { toast } from '../core/toast.js';

// Screen pixels the pen may drift before the hold timer starts again.
const HOLD_SLOP = 4;

// The snap centre in document pixels: the chosen one or the canvas centre.
export function snapCentre() {
  if (paint.snapCenter) return paint.snapCenter;
  const d = state.doc;
  return d ? { x: d.width / 2, y: d.height / 2 } : { x: 0, y: 0 };
}

// The snapped point for a stroke state under the current snap settings.
export function applySnap(p, start, st) {
  return snapPoint(p, start, st, { mode: paint.snap, angle: paint.snapAngle, centre: snapCentre(), scale: view.scale });
}

function clearTarget(st) {
  const c = st.ctx.canvas;
  if (st.stroke) st.cleared = unionBox(st.cleared, unionBox(st.oldBounds, st.stroke.bounds));
  st.ctx.setTransform(1, 0, 0, 1, 0, 0);
  st.ctx.globalAlpha = 1;
  st.ctx.globalCompositeOperation = 'source-over';
  st.ctx.clearRect(0, 0, c.width, c.height);
}

function newStroke(st, preset) {
  if (st.stroke && st.stroke.bounds) st.oldBounds = unionBox(st.oldBounds, st.stroke.bounds);
  st.stroke = new Stroke(st.ctx, preset, st.colour, st.size, { aa: st.aa, mirror: st.mirror });
  return st.stroke;
}

function unionBox(a, b) {
  if (!a) return b ? { ...b } : null;
  if (!b) return a;
  return { x0: Math.min(a.x0, b.x0), y0: Math.min(a.y0, b.y0), x1: Math.max(a.x1, b.x1), y1: Math.max(a.y1, b.y1) };
}

// The document-pixel box {x, y, w, h} that changed on the target since the
// last call (new stamps, or everything when the target was cleared), or null.
export function takeDirty(st) {
  const b = unionBox(st.cleared, st.stroke ? st.stroke.takeFresh() : null);
  st.cleared = null;
  // A stamp's smoothed rim reaches a pixel past its bounds; a frame that left
  // it out would keep the rim as it was before the stamp.
  return b ? pixelBox(b, 2) : null;
}

function pixelBox(b, pad = 0) {
  const x = Math.floor(b.x0) - pad;
  const y = Math.floor(b.y0) - pad;
  return { x, y, w: Math.ceil(b.x1) + pad - x, h: Math.ceil(b.y1) + pad - y };
}

// The document-pixel box every stamp of this press touched so far, or null.
export function strokeBox(st) {
  const b = unionBox(st.oldBounds, st.stroke.bounds);
  return b ? pixelBox(b) : null;
}

// Starts a freehand stroke at p. `o`: kind, layer, erase, preset, colour, aa,
// size, stab, ctx (the target, usually the stroke canvas), symmetry (default
// on) and hold (arm the quick-shape timer, default on). Stamps at p.
export function beginFreehand(p, o) {
  const st = {
    kind: o.kind, layer: o.layer ?? null, erase: !!o.erase, preset: o.preset, colour: o.colour,
    aa: o.aa, size: o.size, stab: o.stab ?? 0, ctx: o.ctx,
    mirror: o.symmetry === false ? noMirror : mirrorPoints,
    stroke: null, oldBounds: null, cleared: null,
    start: { x: p.x, y: p.y, pr: p.pr },
    smooth: { x: p.x, y: p.y, pr: p.pr },
    raw: [],
    prevAdded: null,
    holdTimer: 0, anchor: null, canHold: o.hold !== false,
    qs: null,
    last: { x: p.x, y: p.y, pr: p.pr },
    axis: undefined,
  };
  clearTarget(st);
  newStroke(st, st.preset);
  st.raw.push({ x: p.x, y: p.y, pr: p.pr });
  st.stroke.add({ x: p.x, y: p.y, pr: p.pr });
  st.prevAdded = { x: p.x, y: p.y, pr: p.pr };
  if (st.canHold) armHold(st, p);
  st.cancel = () => {
    stopHold(st);
    clearTarget(st);
  };
  requestPreviewRender();
  return st;
}

// Records a point in `raw` and gives it to the stroke, walking the arc in circle snap mode.
export function addAlong(st, pt) {
  if (paint.snap === 'circle' && st.prevAdded) {
    for (const q of arcPoints(st.prevAdded, pt, snapCentre())) {
      st.raw.push(q);
      st.stroke.add(q);
    }
  } else {
    st.raw.push(pt);
    st.stroke.add(pt);
  }
  st.prevAdded = pt;
}

// One input point of a freehand move: quick shape, hold re-arm, snap, smoothing, add.
export function freehandMove(st, p) {
  if (st.qs) {
    updateQuickShape(st, p);
    return;
  }
  if (st.anchor) {
    const step = holdStep(st.anchor, { x: p.x, y: p.y, t: pointTime(p) }, view.scale, HOLD_SLOP);
    if (step === 'moved') armHold(st, p);
    else if (step === 'held' && paint.quickShape) {
      startQuickShape(st);
      if (st.qs) {
        stopHold(st);
        return;
      }
      armHold(st, p); // too short for a shape: the wait starts again
    }
  }
  const q = applySnap(p, st.start, st);
  const k = smoothFactor(st.stab, paint.snap);
  smoothToward(st.smooth, q, k);
  st.last = { x: q.x, y: q.y, pr: q.pr };
  addAlong(st, { x: st.smooth.x, y: st.smooth.y, pr: st.smooth.pr });
  requestPreviewRender();
}

// The first half of a freehand release: catch-up to where the pen lifted, thin ends, last end.
export function freehandRelease(st) {
  stopHold(st);
  if (!st.qs) {
    for (const q of catchUpPoints(st.smooth, st.last)) {
      st.raw.push(q);
      st.stroke.add(q);
    }
    if (prefs.zeroPressure && st.raw.length > 3) retaper(st);
  }
  const end = st.raw[st.raw.length - 1];
  paint.lastStrokeEnd = end ? { x: end.x, y: end.y } : null;
}

// Redraws the finished stroke with thin ends (pressure shaped along its length).
export function retaper(st) {
  clearTarget(st);
  const s = newStroke(st, retaperPreset(st.preset));
  for (const q of retaperPoints(st.raw, st.size)) s.add(q);
  requestPreviewRender();
}

// Stops the hold timer of a stroke.
export function stopHold(st) {
  if (st.holdTimer) clearTimeout(st.holdTimer);
  st.holdTimer = 0;
}

// When an input point happened (points without a time: now).
function pointTime(p) {
  return Number.isFinite(p.t) ? p.t : performance.now();
}

// Starts the 600 ms wait for a held-still pen at p (when the toolbar's
// "Shape" is ticked). The moves themselves decide by their times; the timer
// covers a pen that holds still and sends nothing, and when it fires late
// (the page was busy) it first lets the moves queued meanwhile come in.
export function armHold(st, p) {
  stopHold(st);
  st.anchor = { x: p.x, y: p.y, t: pointTime(p) };
  if (!paint.quickShape) return;
  waitForHold(st, HOLD_MS);
}

function waitForHold(st, ms) {
  const due = performance.now() + ms;
  st.holdTimer = setTimeout(() => {
    st.holdTimer = 0;
    if (!state.busyStroke || state.toolState !== st || st.qs) return;
    if (performance.now() - due > LATE_MS) waitForHold(st, LATE_MS);
    else startQuickShape(st);
  }, ms);
}

// Turns the stroke into a line or an ellipse when it is long enough.
export function startQuickShape(st) {
  const shape = decideQuickShape(st.raw, view.scale);
  if (!shape) return;
  st.qs = shape;
  redrawQuickShape(st);
  toast(shapeMessage(shape));
}

// While a shape is held: a line's end follows the pen; an ellipse stays.
export function updateQuickShape(st, p) {
  if (st.qs.type !== 'line') return;
  st.qs.b = { x: p.x, y: p.y };
  redrawQuickShape(st);
}

// Draws the quick shape afresh on the target (no start taper).
export function redrawQuickShape(st) {
  clearTarget(st);
  const s = newStroke(st, st.preset);
  s.n = 99;
  st.raw = shapePoints(st.qs);
  for (const q of st.raw) s.add(q);
  requestPreviewRender();
}

// The view: where and how the document shows in the viewport. It moves,
// scales, rotates and mirrors the stage element as a whole (never
// recompositing) and turns screen points back into document points.
// Screen points are CSS pixels from the viewport's top-left corner.
import { state, view, work, input } from '../state.js';
import { emit } from './signals.js';
import {
  MIN_SCALE, MAX_SCALE, clamp, viewMatrix, screenToDocPoint, anchorPoint, fitScale,
  rotationLabel, zoomLabel, wheelAction, gestureStart, gestureMove, viewRendering,
} from './view-math.js';

// An element of the page by id (null when absent).
function el(id) {
  return globalThis.document.getElementById(id);
}

// The view matrix as a DOMMatrix; without translation it holds only
// rotation, mirror and scale.
export function vMatrix(withTranslation = true) {
  const m = viewMatrix(view, withTranslation);
  return new DOMMatrix([m.a, m.b, m.c, m.d, m.e, m.f]);
}

// Puts the view on screen: the stage's transform, the zoom in the status
// bar, the rotation on the reset button, sharp pixels when zoomed in,
// then the overlay and a navigator refresh.
export function applyView() {
  const stage = el('stage');
  if (stage) {
    stage.style.transformOrigin = '0 0';
    stage.style.transform = vMatrix().toString();
  }
  const zoom = el('stZoom');
  if (zoom) zoom.textContent = zoomLabel(view.scale);
  const rotBtn = el('resetRotBtn');
  if (rotBtn) rotBtn.textContent = rotationLabel(view.rot);
  const canvas = work.view || el('view');
  if (canvas) canvas.style.imageRendering = viewRendering(view.scale, globalThis.devicePixelRatio || 1);
  emit('screen');
}

// Document point {x, y} under a screen point.
export function screenToDoc(sx, sy) {
  return screenToDocPoint(view, sx, sy);
}

// Moves the view so that document point p lands on screen point (sx, sy).
export function anchorView(p, sx, sy) {
  anchorPoint(view, p, sx, sy);
}

// The screen point at the centre of the viewport.
export function vpCenter() {
  const vp = el('viewport');
  return { x: vp ? vp.clientWidth / 2 : 0, y: vp ? vp.clientHeight / 2 : 0 };
}

// A client (window) position as a viewport screen point.
export function vpPoint(clientX, clientY) {
  const vp = el('viewport');
  const r = vp ? vp.getBoundingClientRect() : { left: 0, top: 0 };
  return { x: clientX - r.left, y: clientY - r.top };
}

// Changes the view while the document point under (sx, sy) stays there.
function keepPoint(sx, sy, change) {
  const p = screenToDoc(sx, sy);
  change();
  anchorView(p, sx, sy);
  applyView();
}

// Zooms by a factor about a screen point, within 2 % .. 6400 %.
export function zoomAt(sx, sy, factor) {
  keepPoint(sx, sy, () => { view.scale = clamp(view.scale * factor, MIN_SCALE, MAX_SCALE); });
}

// Zooms by a factor about the viewport's centre.
export function zoomCenter(factor) {
  const c = vpCenter();
  zoomAt(c.x, c.y, factor);
}

// Sets the zoom (1 = actual pixels) about the viewport's centre.
export function setZoom(scale) {
  const c = vpCenter();
  keepPoint(c.x, c.y, () => { view.scale = scale; });
}

// Turns the view by degrees about the viewport's centre, or to them when absolute.
export function rotateView(deg, absolute = false) {
  const c = vpCenter();
  keepPoint(c.x, c.y, () => { view.rot = absolute ? deg : view.rot + deg; });
}

// Mirrors the view left to right about the viewport's centre.
export function flipView() {
  const c = vpCenter();
  keepPoint(c.x, c.y, () => { view.flip = !view.flip; });
}

// Fits the whole document in the viewport with 20 px margins (at most
// 400 %), upright and unmirrored. Does nothing before layout.
export function fitView() {
  const vp = el('viewport');
  const doc = state.doc;
  if (!vp || !doc || !vp.clientWidth) return;
  view.rot = 0;
  view.flip = false;
  view.scale = fitScale(vp.clientWidth, vp.clientHeight, doc.width, doc.height);
  anchorView({ x: doc.width / 2, y: doc.height / 2 }, vp.clientWidth / 2, vp.clientHeight / 2);
  applyView();
}

// Wheel over the viewport: Alt turns about the pointer in 5° steps, Shift
// pans sideways, otherwise zoom about the pointer.
export function onWheel(e) {
  e.preventDefault();
  if (!state.doc) return;
  const p = vpPoint(e.clientX, e.clientY);
  const act = wheelAction(e);
  if (act.kind === 'rotate') keepPoint(p.x, p.y, () => { view.rot += act.deg; });
  else if (act.kind === 'pan') {
    view.tx += act.dx;
    applyView();
  } else zoomAt(p.x, p.y, act.factor);
}

// Starts drag-panning at a pointer event (client coordinates).
export function startPan(e) {
  input.pan = { x: e.clientX, y: e.clientY, tx: view.tx, ty: view.ty };
  const vp = el('viewport');
  if (vp) vp.style.cursor = 'grabbing';
}

// Follows the pointer while drag-panning.
export function movePan(e) {
  const p = input.pan;
  if (!p) return;
  view.tx = p.tx + (e.clientX - p.x);
  view.ty = p.ty + (e.clientY - p.y);
  applyView();
}

// Ends drag-panning.
export function endPan() {
  input.pan = null;
  const vp = el('viewport');
  if (vp) vp.style.cursor = '';
}

// Starts (or restarts) a two-finger gesture from two viewport screen points.
export function startGesture(p1, p2) {
  input.gesture = gestureStart(view, p1, p2);
  return input.gesture;
}

// Moves the gesture to two new points; returns whether it counts as moved.
export function moveGesture(p1, p2) {
  if (!input.gesture) return false;
  const moved = gestureMove(view, input.gesture, p1, p2);
  applyView();
  return moved;
}

// Ends the gesture.
export function endGesture() {
  input.gesture = null;
}

// Listens for the wheel on the viewport (the page itself never scrolls or zooms).
export function bindView() {
  const vp = el('viewport');
  if (vp) vp.addEventListener('wheel', onWheel, { passive: false });
}

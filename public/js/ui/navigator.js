// The navigator panel: the whole picture in small with the visible part of
// the viewport outlined, refreshed 120 ms after a change; pressing or
// dragging in it centres the view on that point.
import { state, work } from '../state.js';
import { on } from '../core/signals.js';
import { screenToDoc, anchorView, applyView, vpCenter, zoomCenter, fitView, rotateView, flipView } from '../core/view.js';
import { symbolSVG } from '../core/icons.js';
import { CANVAS_OPTS } from '../core/canvas.js';

// Pixel grid of the navigator canvas.
export const NAV_W = 520;
export const NAV_H = 300;
const NAV_DELAY = 120;
const OUTLINE = '#e0300f';

// The navigator's buttons, in order: icon (or label), tooltip, action (and an
// id for the one whose text shows the rotation).
export const NAV_BUTTONS = [
  { icon: 'plus', title: 'Zoom in (Ctrl +)', run: () => zoomCenter(1.25) },
  { icon: 'minus', title: 'Zoom out (Ctrl -)', run: () => zoomCenter(0.8) },
  { icon: 'fit', title: 'Fit (Ctrl+0)', run: () => fitView() },
  { icon: 'rotate-left', title: 'Rotate view left', run: () => rotateView(-15) },
  { label: '0°', title: 'Reset rotation', id: 'resetRotBtn', run: () => rotateView(0, true) },
  { icon: 'rotate-right', title: 'Rotate view right', run: () => rotateView(15) },
  { icon: 'mirror', title: 'Mirror the view', run: () => flipView() },
];

// The navigator canvas element, or null.
function navCanvas() {
  return globalThis.document.getElementById('navCanvas');
}

// Scale and offset that fit the picture into the navigator, centred.
export function navFit(width, height) {
  const s = Math.min((NAV_W - 16) / width, (NAV_H - 16) / height);
  return { s, ox: (NAV_W - width * s) / 2, oy: (NAV_H - height * s) / 2 };
}

// Refreshes the navigator 120 ms from now unless a refresh is already pending.
export function scheduleNav() {
  if (state.navTimer) return;
  state.navTimer = setTimeout(() => {
    state.navTimer = 0;
    // Shrinking the whole picture costs a stroke its frames: the navigator
    // catches up once the press ends.
    if (state.busyStroke) scheduleNav();
    else drawNav();
  }, NAV_DELAY);
}

// Draws the picture and the viewport's outline. Nothing without a document
// or while the navigator is not displayed.
export function drawNav() {
  const c = navCanvas();
  const doc = state.doc;
  if (!c || !doc || !c.offsetParent) return;
  const ctx = c.getContext('2d');
  const { s, ox, oy } = navFit(doc.width, doc.height);
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalAlpha = 1;
  ctx.globalCompositeOperation = 'source-over';
  ctx.clearRect(0, 0, c.width, c.height);
  ctx.fillStyle = '#ffffff';
  ctx.fillRect(ox, oy, doc.width * s, doc.height * s);
  if (work.view && work.view.width) ctx.drawImage(work.view, ox, oy, doc.width * s, doc.height * s);
  const vp = globalThis.document.getElementById('viewport');
  const W = vp ? vp.clientWidth : 0;
  const H = vp ? vp.clientHeight : 0;
  ctx.beginPath();
  [[0, 0], [W, 0], [W, H], [0, H]].forEach(([x, y], i) => {
    const p = screenToDoc(x, y);
    const nx = ox + p.x * s;
    const ny = oy + p.y * s;
    if (i) ctx.lineTo(nx, ny);
    else ctx.moveTo(nx, ny);
  });
  ctx.closePath();
  ctx.strokeStyle = OUTLINE;
  ctx.lineWidth = 3;
  ctx.stroke();
}

// Centres the view on the document point under a pointer on the navigator.
function navigateTo(e) {
  const c = navCanvas();
  const doc = state.doc;
  if (!c || !doc) return;
  const r = c.getBoundingClientRect();
  if (!r.width || !r.height) return;
  const px = (e.clientX - r.left) * (c.width / r.width);
  const py = (e.clientY - r.top) * (c.height / r.height);
  const { s, ox, oy } = navFit(doc.width, doc.height);
  const centre = vpCenter();
  anchorView({ x: (px - ox) / s, y: (py - oy) / s }, centre.x, centre.y);
  applyView();
}

// Binds pressing and dragging on the navigator canvas.
export function bindNavCanvas(c) {
  c.addEventListener('pointerdown', (e) => {
    c.setPointerCapture(e.pointerId);
    navigateTo(e);
  });
  c.addEventListener('pointermove', (e) => {
    if (c.hasPointerCapture(e.pointerId)) navigateTo(e);
  });
}

// Fills the navigator panel: the row of buttons, then the canvas (520 x 300
// pixels shown 150 px high), and binds them. Does nothing when already built.
export function buildNavigator() {
  const d = globalThis.document;
  if (navCanvas()) return;
  on('screen', scheduleNav);
  const body = d.querySelector('#navigatorPanel .pbody');
  if (!body) return;
  const row = d.createElement('div');
  row.className = 'nav-buttons';
  row.style.cssText = 'display:flex;flex-wrap:wrap;gap:4px';
  for (const b of NAV_BUTTONS) {
    const btn = d.createElement('button');
    btn.type = 'button';
    btn.className = 'icon-btn';
    if (b.icon) btn.innerHTML = symbolSVG(b.icon, 16);
    else btn.textContent = b.label;
    btn.title = b.title;
    if (b.id) btn.id = b.id;
    btn.addEventListener('click', () => { if (state.doc) b.run(); });
    row.append(btn);
  }
  const c = d.createElement('canvas');
  c.getContext('2d', CANVAS_OPTS); // the same kind of canvas as the view it shows
  c.id = 'navCanvas';
  c.width = NAV_W;
  c.height = NAV_H;
  c.style.width = '100%';
  c.style.height = '150px';
  c.style.display = 'block';
  c.style.touchAction = 'none';
  body.append(row, c);
  bindNavCanvas(c);
}

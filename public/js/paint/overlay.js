// The overlay canvas over the viewport: grid, symmetry and snap guides, the selection being
// drawn, the select-pen stroke, the selection outline (marching ants for path selections, the
// striped edge bitmap for mask selections), the gradient line, the marks of other tools
// (signal "overlay-draw"), and the brush cursor. It never touches the document and keeps no picture between redraws.
import {
  state, prefs, view, paint, input, work, overlay,
} from '../state.js';
import { on, emit } from '../core/signals.js';
import { ts } from './brush-engine.js';
import { viewMatrix } from '../core/view-math.js';
import { unionRect } from '../core/tiles.js';
import { spanBox } from './tools/select.js';

// Ants step every 110 ms; the dash pattern repeats every 16 phases.
export const ANTS_MS = 110;
const GUIDE = 'rgba(242,120,15,.7)';
const SNAP_GUIDE = 'rgba(242,120,15,.85)';
const GRID = 'rgba(30,134,224,.35)';
// Tools whose circle stands in for the pointer.
export const CURSOR_TOOLS = new Set(['brush', 'eraser', 'smudge', 'dot', 'selpen', 'selerase']);

// Grid line positions g, 2g, ... strictly inside 0..size (no line on the canvas's edges).
export function gridLines(size, g) {
  const out = [];
  if (!(g > 0)) return out;
  for (let v = g; v < size; v += g) out.push(v);
  return out;
}

// The brush cursor radius in screen pixels for a tool size (document pixels) at a view scale.
export function cursorRadius(size, scale) {
  return Math.max(1.5, (size * scale) / 2);
}

// The overlay canvas element, or null before the page is built.
function canvasEl() {
  return globalThis.document?.getElementById('overlay') ?? null;
}

// Draws a line from (x0, y0) to (x1, y1) as part of the current path.
function seg(ctx, x0, y0, x1, y1) {
  ctx.moveTo(x0, y0);
  ctx.lineTo(x1, y1);
}

// Step 3: the grid.
function drawGrid(ctx, w, h, px) {
  const g = prefs.gridSize || 64;
  ctx.beginPath();
  for (const x of gridLines(w, g)) seg(ctx, x, 0, x, h);
  for (const y of gridLines(h, g)) seg(ctx, 0, y, w, y);
  ctx.strokeStyle = GRID;
  ctx.lineWidth = px;
  ctx.setLineDash([]);
  ctx.stroke();
}

// Step 4: symmetry guides about the canvas centre.
function drawSymmetry(ctx, w, h, px) {
  const cx = w / 2, cy = h / 2;
  const mode = paint.sym;
  ctx.beginPath();
  if (mode === 'v' || mode === 'quad') seg(ctx, cx, 0, cx, h);
  if (mode === 'h' || mode === 'quad') seg(ctx, 0, cy, w, cy);
  if (mode === 'radial') {
    const n = paint.radialN || 6;
    const len = Math.hypot(cx, cy);
    for (let i = 0; i < n; i++) {
      const a = ((i * 360) / n - 90) * Math.PI / 180;
      seg(ctx, cx, cy, cx + Math.cos(a) * len, cy + Math.sin(a) * len);
    }
  }
  ctx.strokeStyle = GUIDE;
  ctx.lineWidth = px;
  ctx.setLineDash([6 * px, 6 * px]);
  ctx.stroke();
  ctx.setLineDash([]);
}

// Step 5: snap guides.
function drawSnap(ctx, w, h, px) {
  const mode = paint.snap;
  const cx = w / 2, cy = h / 2;
  ctx.save();
  ctx.strokeStyle = SNAP_GUIDE;
  ctx.lineWidth = 1.5 * px;
  ctx.beginPath();
  if (mode === 'parallel' || mode === 'crisscross') {
    const R = Math.hypot(cx, cy);
    const dirs = [paint.snapAngle];
    if (mode === 'crisscross') dirs.push(paint.snapAngle + Math.PI / 2);
    for (const a of dirs) {
      const ux = Math.cos(a), uy = Math.sin(a);
      for (let k = -3; k <= 3; k++) {
        const ox = cx - uy * k * R / 3, oy = cy + ux * k * R / 3;
        seg(ctx, ox - ux * R, oy - uy * R, ox + ux * R, oy + uy * R);
      }
    }
    ctx.globalAlpha = 0.35;
    ctx.setLineDash([10 * px, 8 * px]);
  } else {
    const c = paint.snapCenter || { x: cx, y: cy };
    ctx.moveTo(c.x + 8 * px, c.y);
    ctx.arc(c.x, c.y, 8 * px, 0, Math.PI * 2);
    seg(ctx, c.x - 14 * px, c.y, c.x + 14 * px, c.y);
    seg(ctx, c.x, c.y - 14 * px, c.x, c.y + 14 * px);
  }
  ctx.stroke();
  ctx.restore();
}

// Step 6: the outline of a selection (or lasso fill) being dragged.
function drawSelDraft(ctx, ts, px) {
  const path = new Path2D();
  if (ts.mode === 'lasso') {
    ts.pts.forEach((p, i) => (i ? path.lineTo(p.x, p.y) : path.moveTo(p.x, p.y)));
  } else {
    const { x, y, w, h } = spanBox(ts.a, ts.b);
    if (ts.mode === 'ellipse') path.ellipse(x + w / 2, y + h / 2, w / 2, h / 2, 0, 0, Math.PI * 2);
    else path.rect(x, y, w, h);
  }
  if (ts.fill) {
    ctx.save();
    ctx.globalAlpha = 0.4;
    ctx.fillStyle = state.color;
    ctx.fill(path, 'nonzero');
    ctx.restore();
  }
  ctx.lineWidth = px;
  ctx.setLineDash([4 * px, 4 * px]);
  ctx.strokeStyle = '#000000';
  ctx.stroke(path);
  ctx.lineDashOffset = 4 * px;
  ctx.strokeStyle = '#ffffff';
  ctx.stroke(path);
  ctx.lineDashOffset = 0;
  ctx.setLineDash([]);
}

// Step 8: the outline of the current selection.
function drawSelOutline(ctx, sel, px) {
  if (sel.edge) {
    ctx.save();
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(sel.edge, sel.edgeDx || 0, sel.edgeDy || 0);
    ctx.restore();
    return;
  }
  ctx.lineWidth = px;
  ctx.setLineDash([5 * px, 5 * px]);
  ctx.strokeStyle = '#ffffff';
  ctx.lineDashOffset = -overlay.antsOffset * px;
  ctx.stroke(sel.path);
  ctx.strokeStyle = '#000000';
  ctx.lineDashOffset = (5 - overlay.antsOffset) * px;
  ctx.stroke(sel.path);
  ctx.lineDashOffset = 0;
  ctx.setLineDash([]);
}

// Step 11: the brush cursor in screen pixels.
function drawCursor(ctx) {
  const p = input.lastScreen;
  if (!p || input.spaceDown || !CURSOR_TOOLS.has(state.tool)) return;
  const r = cursorRadius(ts().size, view.scale);
  ctx.lineWidth = 1;
  ctx.beginPath();
  ctx.arc(p.x, p.y, r, 0, Math.PI * 2);
  ctx.strokeStyle = 'rgba(0,0,0,.6)';
  ctx.stroke();
  ctx.beginPath();
  ctx.arc(p.x, p.y, r + 1, 0, Math.PI * 2);
  ctx.strokeStyle = 'rgba(255,255,255,.8)';
  ctx.stroke();
}

// The device-pixel box the brush cursor covers now, or null when none is drawn.
function cursorBox(dpr) {
  const p = input.lastScreen;
  if (!p || input.spaceDown || !CURSOR_TOOLS.has(state.tool) || !state.doc) return null;
  const r = cursorRadius(ts().size, view.scale) + 3;
  const x = Math.floor((p.x - r) * dpr), y = Math.floor((p.y - r) * dpr);
  return { x, y, w: Math.ceil((p.x + r) * dpr) - x, h: Math.ceil((p.y + r) * dpr) - y };
}

// Whether something was drawn on the overlay since paintOverlay last asked:
// the overlay context's drawing calls note it (see watchDrawing).
let drewOnOverlay = false;
const DRAWING_CALLS = ['fill', 'stroke', 'fillRect', 'strokeRect', 'drawImage', 'putImageData', 'fillText', 'strokeText'];
const watchedContexts = new WeakSet();

// Makes the drawing calls of the overlay's context note that they drew.
function watchDrawing(ctx) {
  if (watchedContexts.has(ctx)) return;
  watchedContexts.add(ctx);
  for (const name of DRAWING_CALLS) {
    const draw = ctx[name];
    ctx[name] = function noteDrawing(...args) {
      drewOnOverlay = true;
      return draw.apply(this, args);
    };
  }
}

// Draws everything the overlay shows, inside `clip` (device pixels) when
// given. An overlay that holds nothing is not cleared, so that one that
// still has nothing to show is left untouched: a cleared canvas is handed to
// the screen again whole, and the picture's every frame redraws the overlay.
function paintOverlay(clip) {
  const c = canvasEl();
  if (!c) return;
  const ctx = c.getContext('2d');
  watchDrawing(ctx);
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalAlpha = 1;
  ctx.globalCompositeOperation = 'source-over';
  // Only the cleared box counts as changed in some engines, whatever the clip.
  if (clip) {
    ctx.beginPath();
    ctx.rect(clip.x, clip.y, clip.w, clip.h);
    ctx.clip();
    if (!overlay.blank) ctx.clearRect(clip.x, clip.y, clip.w, clip.h);
  } else if (!overlay.blank) {
    ctx.clearRect(0, 0, c.width, c.height);
  }
  const dpr = globalThis.devicePixelRatio || 1;
  overlay.cursorBox = cursorBox(dpr);
  const doc = state.doc;
  drewOnOverlay = false;
  if (doc) paintScene(ctx, doc, dpr);
  ctx.restore();
  // A redraw of a part says nothing of the rest.
  if (drewOnOverlay) overlay.blank = false;
  else if (!clip) overlay.blank = true;
}

function paintScene(ctx, doc, dpr) {
  const m = viewMatrix(view);
  ctx.setTransform(dpr * m.a, dpr * m.b, dpr * m.c, dpr * m.d, dpr * m.e, dpr * m.f);
  const px = 1 / view.scale;
  const w = doc.width, h = doc.height;
  const ts = state.toolState;
  const pressing = state.busyStroke && ts;

  if (prefs.grid) drawGrid(ctx, w, h, px);
  if (paint.sym && paint.sym !== 'off') drawSymmetry(ctx, w, h, px);
  if (paint.snap && paint.snap !== 'off') drawSnap(ctx, w, h, px);
  if (pressing && ts.selDraft) drawSelDraft(ctx, ts, px);
  if (pressing && (state.tool === 'selpen' || state.tool === 'selerase') && work.strokeCanvas) {
    ctx.save();
    ctx.globalAlpha = 0.45;
    ctx.drawImage(work.strokeCanvas, 0, 0);
    ctx.restore();
  }
  if (state.sel && prefs.showSelEdge) drawSelOutline(ctx, state.sel, px);
  if (pressing && state.tool === 'gradient' && ts.a && ts.b) {
    ctx.beginPath();
    seg(ctx, ts.a.x, ts.a.y, ts.b.x, ts.b.y);
    ctx.strokeStyle = '#ffffff';
    ctx.lineWidth = 2 * px;
    ctx.stroke();
  }
  ctx.save();
  emit('overlay-draw', { ctx, px });
  ctx.restore();
  ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
  drawCursor(ctx);
}

// Redraws the whole overlay.
export function drawOverlay() {
  paintOverlay(null);
}

// Presses that draw nothing on the overlay but the cursor.
const CURSOR_ONLY_PRESS = new Set(['brush', 'eraser', 'smudge', 'dot']);

// After a pointer moved or a press ended: when only the brush cursor can
// have changed (hovering with a cursor tool, or its own press), redraws just
// where the cursor was and is. Some engines repaint the whole viewport,
// picture included, for a whole overlay redraw, which cost a stroke most
// of its frames; anything else redraws all.
// `ended` says that a press of the current tool has just ended.
export function pointerOverlay(ended = false) {
  const pressed = ended || (state.busyStroke && !!state.toolState);
  const cursorOnly = pressed ? CURSOR_ONLY_PRESS.has(state.tool) : !state.busyStroke && CURSOR_TOOLS.has(state.tool);
  if (!cursorOnly) {
    drawOverlay();
    return;
  }
  const box = unionRect(overlay.cursorBox, cursorBox(globalThis.devicePixelRatio || 1));
  if (box) paintOverlay(box);
}

// Redraws after a frame of the picture: a frame that redrew only a region
// of the document changed nothing the overlay shows but a select-pen stroke.
function afterFrame(frame) {
  if (frame && frame.region && !(state.busyStroke && (state.tool === 'selpen' || state.tool === 'selerase'))) return;
  drawOverlay();
}

// Sizes the overlay to the viewport at device-pixel resolution and redraws it.
export function resizeOverlay() {
  const c = canvasEl();
  const vp = globalThis.document?.getElementById('viewport');
  if (!c || !vp) return;
  const dpr = globalThis.devicePixelRatio || 1;
  const r = vp.getBoundingClientRect();
  const w = Math.max(1, Math.round(r.width * dpr));
  const h = Math.max(1, Math.round(r.height * dpr));
  // Setting a canvas's size, even the one it has, makes it a new canvas for
  // the engine to allocate and hand over; the viewport keeps its size on
  // most of the calls (every new document asks twice).
  if (c.width !== w || c.height !== h) {
    c.width = w;
    c.height = h;
    overlay.blank = true; // a canvas given a size holds nothing
  }
  c.style.width = r.width + 'px';
  c.style.height = r.height + 'px';
  drawOverlay();
}

// One step of the marching ants: only while a path selection (no edge bitmap) exists.
export function antsTick() {
  if (!state.doc || !state.sel || state.sel.edge) return;
  overlay.antsOffset = (overlay.antsOffset + 1) % 16;
  drawOverlay();
}

// Connects the overlay to the page: the signals that change what it shows,
// window and viewport resizes, and the ants timer.
export function startOverlay() {
  on('screen', afterFrame);
  on('selection', drawOverlay);
  on('viewport', resizeOverlay);
  globalThis.addEventListener?.('resize', resizeOverlay);
  const vp = globalThis.document?.getElementById('viewport');
  if (vp && globalThis.ResizeObserver) new ResizeObserver(() => resizeOverlay()).observe(vp);
  setInterval(antsTick, ANTS_MS);
  resizeOverlay();
}

// The Colour panel: the two colours and the transparent switch, RGB and hex
// fields, the picker in three styles (wheel + square, wheel + triangle, bars)
// and the recent colours. Geometry lives in picker-geometry.js.
import { state, ui } from '../state.js';
import { on } from '../core/signals.js';
import { setMain, setTransparent, swapColours } from '../core/colour-state.js';
import { hexToRgb, hsvToRgb, rgbToHex } from '../core/colour.js';
import * as G from './picker-geometry.js';
import { hsvKeepingHue, parseHexField, colourFromFields } from './colour-model.js';

const PICKER_KEY = 'ombrel.picker';
const MODES = ['square', 'triangle', 'bars'];
const BARS = ['H', 'S', 'V', 'R', 'G', 'B'];
const HUE_STOPS = Array.from({ length: 13 }, (_, i) => `hsl(${30 * i}, 100%, 50%)`);

const $ = (id) => globalThis.document.getElementById(id);

// "#rrggbb" of the picker HSV.
function hsvHex(h, s, v) {
  const [r, g, b] = hsvToRgb(h, s, v);
  return rgbToHex(r, g, b);
}

// A marker ring: white then dark.
function markerRing(ctx, x, y, radius) {
  ctx.beginPath();
  ctx.arc(x, y, radius, 0, Math.PI * 2);
  ctx.lineWidth = 3.5;
  ctx.strokeStyle = '#ffffff';
  ctx.stroke();
  ctx.lineWidth = 1.2;
  ctx.strokeStyle = 'rgba(0,0,0,.55)';
  ctx.stroke();
}

// The hue ring with its outlines.
function drawRing(ctx) {
  const { CX, CY, RING_OUTER: R, RING_INNER: r } = G;
  const grad = ctx.createConicGradient(-Math.PI / 2, CX, CY);
  HUE_STOPS.forEach((c, i) => grad.addColorStop(i / 12, c));
  ctx.beginPath();
  ctx.arc(CX, CY, R, 0, Math.PI * 2);
  ctx.arc(CX, CY, r, 0, Math.PI * 2, true);
  ctx.fillStyle = grad;
  ctx.fill('evenodd');
  ctx.lineWidth = 1;
  ctx.strokeStyle = 'rgba(0,0,0,.25)';
  for (const rad of [R, r]) {
    ctx.beginPath();
    ctx.arc(CX, CY, rad, 0, Math.PI * 2);
    ctx.stroke();
  }
}

// The saturation-value square and its marker.
function drawSquare(ctx) {
  const { left, top, side } = G.squareBox();
  const { h, s, v } = ui.hsv;
  ctx.fillStyle = hsvHex(h, 1, 1);
  ctx.fillRect(left, top, side, side);
  const white = ctx.createLinearGradient(left, 0, left + side, 0);
  white.addColorStop(0, 'rgba(255,255,255,1)');
  white.addColorStop(1, 'rgba(255,255,255,0)');
  ctx.fillStyle = white;
  ctx.fillRect(left, top, side, side);
  const black = ctx.createLinearGradient(0, top, 0, top + side);
  black.addColorStop(0, 'rgba(0,0,0,0)');
  black.addColorStop(1, 'rgba(0,0,0,1)');
  ctx.fillStyle = black;
  ctx.fillRect(left, top, side, side);
  const m = G.squarePoint(s, v);
  markerRing(ctx, m.x, m.y, 7);
}

let triScratch = null;

// The triangle at the current angle, clipped to its exact edges, and its marker.
function drawTriangle(ctx) {
  const { h, s, v } = ui.hsv;
  const img = G.triangleImage(h, ui.triAngle);
  if (!triScratch) triScratch = globalThis.document.createElement('canvas');
  triScratch.width = img.w;
  triScratch.height = img.h;
  triScratch.getContext('2d').putImageData(new ImageData(img.data, img.w, img.h), 0, 0);
  const c = G.triangleCorners(ui.triAngle);
  const path = () => {
    ctx.beginPath();
    ctx.moveTo(c.hue.x, c.hue.y);
    ctx.lineTo(c.white.x, c.white.y);
    ctx.lineTo(c.black.x, c.black.y);
    ctx.closePath();
  };
  ctx.save();
  path();
  ctx.clip();
  ctx.drawImage(triScratch, img.x, img.y);
  ctx.restore();
  path();
  ctx.lineWidth = 1;
  ctx.strokeStyle = 'rgba(0,0,0,.25)';
  ctx.stroke();
  const m = G.trianglePoint(s, v, ui.triAngle);
  markerRing(ctx, m.x, m.y, 7);
}

// Starts the triangle's turn towards its target unless one is running.
function animateTriangle(target) {
  if (ui.triAnim) return;
  const step = () => {
    ui.triAnim = 0;
    const goal = G.triangleTarget(ui.hsv.h);
    ui.triAngle = G.triangleStep(ui.triAngle, goal);
    drawWheel();
    if (ui.triAngle !== goal) ui.triAnim = requestAnimationFrame(step);
  };
  if (ui.triAngle !== target) ui.triAnim = requestAnimationFrame(step);
}

// Draws the wheel picker (ring, inner shape, hue marker).
function drawWheel() {
  const c = $('picker');
  if (!c) return;
  const ctx = c.getContext('2d');
  ctx.clearRect(0, 0, c.width, c.height);
  drawRing(ctx);
  if (ui.pickerMode === 'triangle') drawTriangle(ctx);
  else drawSquare(ctx);
  const hm = G.ringPoint(ui.hsv.h);
  markerRing(ctx, hm.x, hm.y, 11);
}

// The gradient stops of one bar as [t, css colour].
function barStops(name) {
  const { h, s, v } = ui.hsv;
  const [r, g, b] = hexToRgb(state.color);
  if (name === 'H') return HUE_STOPS.map((c, i) => [i / 12, c]);
  if (name === 'S' || name === 'V') {
    return Array.from({ length: 9 }, (_, i) => {
      const t = i / 8;
      return [t, name === 'S' ? hsvHex(h, t, v) : hsvHex(h, s, t)];
    });
  }
  const lo = [r, g, b];
  const hi = [r, g, b];
  const k = 'RGB'.indexOf(name);
  lo[k] = 0;
  hi[k] = 255;
  return [[0, rgbToHex(...lo)], [1, rgbToHex(...hi)]];
}

// Position 0..1 of the current colour on a bar.
function barValue(name) {
  const [r, g, b] = hexToRgb(state.color);
  return { H: ui.hsv.h / 360, S: ui.hsv.s, V: ui.hsv.v, R: r / 255, G: g / 255, B: b / 255 }[name];
}

// Draws the six bars with their markers.
function drawBars() {
  for (const name of BARS) {
    const c = $('bar' + name);
    if (!c) continue;
    const ctx = c.getContext('2d');
    const w = c.width;
    const h = c.height;
    ctx.clearRect(0, 0, w, h);
    const grad = ctx.createLinearGradient(0, 0, w, 0);
    for (const [t, col] of barStops(name)) grad.addColorStop(t, col);
    ctx.beginPath();
    ctx.roundRect(0, 0, w, h, h / 2);
    ctx.fillStyle = grad;
    ctx.fill();
    markerRing(ctx, G.barMarkerX(barValue(name), w), h / 2, 8);
  }
}

// Redraws the picker in its style (the triangle turns towards its hue).
export function drawPicker() {
  if (ui.pickerMode === 'bars') { drawBars(); return; }
  if (ui.pickerMode === 'triangle') {
    const target = G.triangleTarget(ui.hsv.h);
    if (ui.triAngle === null) ui.triAngle = target;
    else if (Math.abs(ui.triAngle - target) > G.TRI_SETTLE) animateTriangle(target);
  }
  drawWheel();
}

// Set while the picker itself chooses the main colour: its HSV stays as dragged.
let fromPicker = false;

// Makes hex the main colour; the picker HSV follows unless fromHsv.
export function setColor(hex, fromHsv = false) {
  fromPicker = fromHsv;
  try {
    setMain(hex);
  } finally {
    fromPicker = false;
  }
}

// Shows the main colour in the fields and swatches.
function syncFields() {
  const [r, g, b] = hexToRgb(state.color);
  const set = (id, v) => { const e = $(id); if (e) e.value = String(v); };
  set('colR', r);
  set('colG', g);
  set('colB', b);
  set('hexField', state.color);
  const main = $('mainSwatch');
  if (main) main.style.background = state.color;
  const second = $('bgSwatch');
  if (second) second.style.background = state.bgColor;
}

// Marks the transparent swatch or the main one and says so in the status bar.
function showTransparent() {
  $('transSwatch')?.classList.toggle('marked', state.transparentMode);
  $('mainSwatch')?.classList.toggle('marked', !state.transparentMode);
  const mode = $('stMode');
  if (mode) mode.textContent = state.transparentMode ? 'Transparent colour (brushes erase)' : '';
}

// Follows a change of the colour state (signal "colour").
function onColour(change) {
  const part = change?.part;
  if (part === 'main') {
    if (!fromPicker) ui.hsv = hsvKeepingHue(state.color, ui.hsv);
    syncFields();
    drawPicker();
  } else if (part === 'second') {
    syncFields();
  } else if (part === 'transparent') {
    showTransparent();
  } else if (part === 'recent') {
    renderRecent();
  }
}

// Redraws the recent colours row.
function renderRecent() {
  const row = $('recentColors');
  if (!row) return;
  row.replaceChildren(...state.recent.map((c) => {
    const b = globalThis.document.createElement('button');
    b.type = 'button';
    b.className = 'recent-sw';
    b.style.background = c;
    b.title = c;
    b.dataset.color = c;
    return b;
  }));
}

// Sets the picker style, stores it and shows the wheel or the bars.
export function setPickerMode(mode) {
  if (!MODES.includes(mode)) return;
  ui.pickerMode = mode;
  try { globalThis.localStorage.setItem(PICKER_KEY, mode); } catch { /* kept for this run */ }
  const sel = $('pickerMode');
  if (sel) sel.value = mode;
  $('picker')?.classList.toggle('hidden', mode === 'bars');
  $('pickerBars')?.classList.toggle('hidden', mode !== 'bars');
  drawPicker();
}

// Pointer position in a canvas's own pixels.
function canvasPoint(c, e) {
  const r = c.getBoundingClientRect();
  return { x: (e.clientX - r.left) * (c.width / r.width), y: (e.clientY - r.top) * (c.height / r.height) };
}

// Binds pressing and dragging on the wheel: the zone is chosen at the press.
function bindWheel(c) {
  let zone = null;
  const pick = (e) => {
    const p = canvasPoint(c, e);
    const hsv = { ...ui.hsv };
    if (zone === 'ring') hsv.h = G.ringHue(p.x, p.y);
    else if (ui.pickerMode === 'triangle') Object.assign(hsv, G.trianglePick(p.x, p.y, ui.triAngle));
    else Object.assign(hsv, G.squarePick(p.x, p.y));
    ui.hsv = hsv;
    setColor(hsvHex(hsv.h, hsv.s, hsv.v), true);
  };
  c.addEventListener('pointerdown', (e) => {
    if (e.button !== 0) return;
    const p = canvasPoint(c, e);
    zone = G.pickZone(p.x, p.y);
    c.setPointerCapture(e.pointerId);
    pick(e);
  });
  c.addEventListener('pointermove', (e) => { if (zone && c.hasPointerCapture(e.pointerId)) pick(e); });
  const end = () => { zone = null; };
  c.addEventListener('pointerup', end);
  c.addEventListener('pointercancel', end);
}

// Binds pressing and dragging on one bar.
function bindBar(c, name) {
  const pick = (e) => {
    const r = c.getBoundingClientRect();
    const t = G.barPick(e.clientX - r.left, r.width);
    if ('HSV'.includes(name)) {
      const hsv = { ...ui.hsv };
      if (name === 'H') hsv.h = 360 * t;
      else if (name === 'S') hsv.s = t;
      else hsv.v = t;
      ui.hsv = hsv;
      setColor(hsvHex(hsv.h, hsv.s, hsv.v), true);
    } else {
      const rgb = hexToRgb(state.color);
      rgb['RGB'.indexOf(name)] = Math.round(255 * t);
      setColor(rgbToHex(...rgb));
    }
  };
  c.addEventListener('pointerdown', (e) => {
    if (e.button !== 0) return;
    c.setPointerCapture(e.pointerId);
    pick(e);
  });
  c.addEventListener('pointermove', (e) => { if (c.hasPointerCapture(e.pointerId)) pick(e); });
}

// The panel's markup.
function panelHTML() {
  const bars = BARS.map((n) => `<div class="bar-row"><span class="bar-label">${n}</span><canvas id="bar${n}" width="400" height="28"></canvas></div>`).join('');
  return '<div class="col-top">'
    + '<div class="swatches">'
    + '<button type="button" id="bgSwatch" class="sw second" title="Second colour (X swaps)"></button>'
    + '<button type="button" id="mainSwatch" class="sw main marked" title="Main colour"></button>'
    + '<button type="button" id="transSwatch" class="sw trans" title="Transparent colour: brushes erase (Shift+Z)"></button>'
    + '</div>'
    + '<div class="col-fields">'
    + '<label>R <input type="number" id="colR" class="field" min="0" max="255"></label>'
    + '<label>G <input type="number" id="colG" class="field" min="0" max="255"></label>'
    + '<label>B <input type="number" id="colB" class="field" min="0" max="255"></label>'
    + '<input type="text" id="hexField" class="field hex-field" maxlength="7" spellcheck="false" autocomplete="off">'
    + '</div></div>'
    + '<canvas id="picker" class="picker" width="320" height="320"></canvas>'
    + `<div id="pickerBars" class="picker-bars hidden">${bars}</div>`
    + '<div id="palettesBox" class="palettes"></div>'
    + '<div class="recent-row"><span class="muted">Recent</span><div id="recentColors" class="recent-list"></div></div>';
}

// Builds the Colour panel once and binds its controls.
export function bindColor() {
  const d = globalThis.document;
  const body = d.querySelector('#colorPanel .pbody');
  if (!body || $('picker')) return;
  body.innerHTML = panelHTML();
  const head = d.querySelector('#colorPanel .phead');
  const sel = d.createElement('select');
  sel.id = 'pickerMode';
  sel.className = 'head-select';
  sel.title = 'Colour picker style';
  sel.append(new Option('Wheel + square', 'square'), new Option('Wheel + triangle', 'triangle'), new Option('Bars', 'bars'));
  head.querySelector('.pclose').before(sel);
  sel.addEventListener('change', () => setPickerMode(sel.value));
  let stored = null;
  try { stored = globalThis.localStorage.getItem(PICKER_KEY); } catch { stored = null; }
  ui.pickerMode = MODES.includes(stored) ? stored : 'square';
  bindWheel($('picker'));
  for (const n of BARS) bindBar($('bar' + n), n);
  const rgbCommit = () => setColor(colourFromFields($('colR').value, $('colG').value, $('colB').value));
  for (const id of ['colR', 'colG', 'colB']) {
    $(id).addEventListener('change', rgbCommit);
    $(id).addEventListener('keydown', (e) => e.stopPropagation());
  }
  const hex = $('hexField');
  const hexCommit = () => {
    const c = parseHexField(hex.value);
    if (c) setColor(c);
    else hex.value = state.color;
  };
  hex.addEventListener('change', hexCommit);
  // Enter commits and leaves the field, as in the size field, so the keys
  // work again at once (Ctrl+Z, tool keys) without a click elsewhere.
  hex.addEventListener('keydown', (e) => {
    e.stopPropagation();
    if (e.key === 'Enter') { hexCommit(); hex.blur(); }
  });
  $('mainSwatch').addEventListener('click', () => setTransparent(false));
  $('bgSwatch').addEventListener('click', swapColours);
  $('transSwatch').addEventListener('click', () => setTransparent(!state.transparentMode));
  $('recentColors').addEventListener('click', (e) => {
    const b = e.target.closest('.recent-sw');
    if (b) setColor(b.dataset.color);
  });
  on('colour', onColour);
  on('theme', () => drawPicker());
  ui.hsv = hsvKeepingHue(state.color, null);
  setPickerMode(ui.pickerMode);
  syncFields();
  renderRecent();
}

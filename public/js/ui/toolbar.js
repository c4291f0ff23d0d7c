// The toolbar strip: undo and redo, snap modes, Shape, symmetry,
// anti-aliasing, stabilizer, taper, and the current tool's options.
import { state, paint, prefs, opt, hist } from '../state.js';
import { undoOrDiscard, redoUnlessTransforming } from '../paint/transform.js';
import { on, emit } from '../core/signals.js';
import { drawOverlay } from '../paint/overlay.js';
import { SNAP_MODES } from '../paint/snap.js';
import { setSnap } from '../paint/snap-control.js';
import { deselect, invertSel } from '../paint/selection.js';
import { iconSVG } from './tool-icons.js';
import { symbolSVG } from '../core/icons.js';
import { transformOptionsHTML, bindTransformOptions, refreshReadout } from './transform-options.js';

const $ = (id) => globalThis.document.getElementById(id);

// Switch values and labels of the tools with segmented controls.
const SWITCHES = {
  gradient: { key: 'gradType', items: [['linear', 'Linear'], ['radial', 'Circle']] },
  select: { key: 'selMode', items: [['rect', 'Rectangle'], ['ellipse', 'Ellipse']] },
  shape: { key: 'shapeType', items: [['line', 'Line'], ['rect', 'Rectangle'], ['ellipse', 'Ellipse']] },
};

// The options a tool shows, as plain records (DOM-free, tested under node).
export function optionSpec(tool, hasSel) {
  switch (tool) {
    case 'fill': return [
      { kind: 'slider', label: 'Tolerance', key: 'fillTol', min: 0, max: 100 },
      { kind: 'check', label: 'All layers', key: 'fillAll' },
      { kind: 'check', label: 'Fill under lines', key: 'fillExpand', on: 1, off: 0 },
    ];
    case 'wand': return [
      { kind: 'slider', label: 'Tolerance', key: 'wandTol', min: 0, max: 100 },
      { kind: 'check', label: 'All layers', key: 'wandAll' },
    ];
    case 'gradient': return [
      { kind: 'switch', ...SWITCHES.gradient },
      { kind: 'check', label: 'Main → second colour', key: 'gradBg' },
    ];
    case 'select': return [
      { kind: 'switch', ...SWITCHES.select },
      { kind: 'button', label: 'Deselect', run: 'deselect' },
      { kind: 'button', label: 'Invert', run: 'invert' },
    ];
    case 'shape': return [
      { kind: 'switch', ...SWITCHES.shape },
      { kind: 'check', label: 'Filled', key: 'shapeFill' },
    ];
    case 'move': return [{ kind: 'text', text: 'Moving ' + (hasSel ? 'the selection' : 'the whole layer') }];
    default: return [];
  }
}

const ACTIONS = { deselect: () => deselect(), invert: () => invertSel() };

// One control of the options area.
function control(c) {
  const d = globalThis.document;
  if (c.kind === 'text') {
    const s = d.createElement('span');
    s.className = 'muted';
    s.textContent = c.text;
    return s;
  }
  if (c.kind === 'button') {
    const b = d.createElement('button');
    b.type = 'button';
    b.className = 'btn small';
    b.textContent = c.label;
    b.addEventListener('click', ACTIONS[c.run]);
    return b;
  }
  const wrap = d.createElement('label');
  wrap.className = 'tb-opt';
  if (c.kind === 'slider') {
    const r = d.createElement('input');
    r.type = 'range';
    r.min = String(c.min);
    r.max = String(c.max);
    r.value = String(opt[c.key]);
    r.dataset.opt = c.key;
    const n = d.createElement('span');
    n.className = 'ctl-num';
    n.textContent = String(opt[c.key]);
    r.addEventListener('input', () => { opt[c.key] = Number(r.value); n.textContent = r.value; });
    wrap.append(c.label, r, n);
    return wrap;
  }
  if (c.kind === 'check') {
    const box = d.createElement('input');
    box.type = 'checkbox';
    box.dataset.opt = c.key;
    box.checked = c.on !== undefined ? opt[c.key] === c.on : !!opt[c.key];
    box.addEventListener('change', () => {
      opt[c.key] = c.on !== undefined ? (box.checked ? c.on : c.off) : box.checked;
    });
    wrap.append(box, ' ' + c.label);
    return wrap;
  }
  const seg = d.createElement('div');
  seg.className = 'seg';
  seg.dataset.opt = c.key;
  for (const [value, label] of c.items) {
    const b = d.createElement('button');
    b.type = 'button';
    b.textContent = label;
    b.dataset.value = value;
    b.classList.toggle('on', opt[c.key] === value);
    b.addEventListener('click', () => {
      opt[c.key] = value;
      for (const o of seg.children) o.classList.toggle('on', o === b);
    });
    seg.append(b);
  }
  return seg;
}

// Cancel and Apply of the transform bar go back to the Brush as its button does
// (the tool pill owns switching tools and builds this bar).
function backToBrush() {
  globalThis.document.querySelector('#tools .tool-btn[data-tool="brush"]')?.click();
}

// Fills the options area for the current tool; hidden when empty.
export function buildToolOptions() {
  const area = $('toolOptions');
  if (!area) return;
  area.replaceChildren();
  // the transform's bar is long and the painting controls do not act on it: they step aside
  $('toolbar')?.classList.toggle('wide-options', state.tool === 'operation');
  if (state.tool === 'operation') {
    area.innerHTML = transformOptionsHTML();
    bindTransformOptions(area, backToBrush);
    area.classList.remove('hidden');
    return;
  }
  for (const c of optionSpec(state.tool, !!state.sel)) area.append(control(c));
  area.classList.toggle('hidden', area.childElementCount === 0);
}

// Enables the undo and redo buttons only when their stack has entries.
function markUndo() {
  const u = $('undoBtn');
  const r = $('redoBtn');
  if (u) u.disabled = hist.undo.length === 0 && !state.tf;
  if (r) r.disabled = hist.redo.length === 0 || !!state.tf;
}

// Highlights the snap icon of the current mode.
export function markSnap() {
  for (const b of globalThis.document.querySelectorAll('#snapIcons button')) {
    b.classList.toggle('on', b.dataset.snap === paint.snap);
  }
}

// Sets the snap mode and highlights its icon.
export function setSnapMode(mode) {
  setSnap(mode);
  markSnap();
}

// Reads the symmetry controls into the symmetry mode and slice count.
export function applySymmetry() {
  const on = $('symOn')?.checked;
  const type = $('symType')?.value || 'v';
  const n = Math.round(Number($('radialN')?.value));
  paint.sym = on ? type : 'off';
  paint.radialN = Number.isFinite(n) && $('radialN')?.value !== '' ? Math.max(3, Math.min(24, n)) : 6;
  const field = $('radialN');
  if (field) {
    // the field shows the count in use, not a typed value that was clamped
    if (field.value !== String(paint.radialN)) field.value = String(paint.radialN);
    field.classList.toggle('hidden', type !== 'radial');
  }
  drawOverlay();
}

// The toolbar's markup, left to right.
function toolbarHTML() {
  const snaps = SNAP_MODES.map(([m, tip]) => `<button type="button" data-snap="${m}" title="${tip}">${iconSVG('snap-' + m, 18)}</button>`).join('');
  const stab = Array.from({ length: 21 }, (_, i) => `<option value="${i}">${i}</option>`).join('');
  return `<button type="button" class="tb-undo" id="undoBtn" title="Undo (Ctrl+Z)">${symbolSVG('undo', 15)}</button>`
    + `<button type="button" class="tb-undo" id="redoBtn" title="Redo (Ctrl+Y)">${symbolSVG('redo', 15)}</button>`
    + '<span class="tb-sep"></span><span class="muted">Snap</span>'
    + `<div id="snapIcons" class="snap-icons">${snaps}</div>`
    + '<span class="tb-sep"></span>'
    + '<label title="Hold still at the end of a stroke to snap it into a line or ellipse"><input type="checkbox" id="quickShape" checked> Shape</label>'
    + '<span class="tb-sep"></span>'
    + '<label><input type="checkbox" id="symOn"> Symmetry</label>'
    + '<select id="symType" class="tb-select" title="Symmetry type"><option value="v">Left / right</option><option value="h">Top / bottom</option><option value="quad">4 corners</option><option value="radial">Radial</option></select>'
    + '<input type="number" id="radialN" class="field radial-n" min="3" max="24" value="6" title="Radial slices">'
    + '<span class="tb-sep"></span>'
    + '<label><input type="checkbox" id="aaOn" checked> Anti-aliasing</label>'
    + '<span class="tb-sep"></span><span class="muted">Stabilizer</span>'
    + `<select id="stabilizer" class="tb-select">${stab}</select>`
    + '<span class="tb-sep"></span>'
    + '<label title="Lines start and end thin"><input type="checkbox" id="zeroPressure"> Taper both ends</label>'
    + '<div class="flex-gap"></div><div id="toolOptions" class="tool-options"></div>';
}

// Builds the toolbar once and binds its controls.
export function bindToolbar() {
  const bar = $('toolbar');
  if (!bar || $('snapIcons')) return;
  bar.innerHTML = toolbarHTML();
  $('undoBtn').addEventListener('click', () => undoOrDiscard());
  $('redoBtn').addEventListener('click', () => redoUnlessTransforming());
  $('snapIcons').addEventListener('click', (e) => {
    const b = e.target.closest('button[data-snap]');
    if (b) setSnapMode(b.dataset.snap);
  });
  const qs = $('quickShape');
  qs.checked = paint.quickShape;
  qs.addEventListener('change', () => { paint.quickShape = qs.checked; });
  for (const id of ['symOn', 'symType', 'radialN']) $(id).addEventListener('change', applySymmetry);
  $('radialN').addEventListener('keydown', (e) => e.stopPropagation());
  const aa = $('aaOn');
  aa.checked = prefs.aa;
  aa.addEventListener('change', () => { prefs.aa = aa.checked; emit('brush'); });
  const stab = $('stabilizer');
  stab.value = String(prefs.stab);
  stab.addEventListener('change', () => { prefs.stab = Number(stab.value); });
  const zp = $('zeroPressure');
  zp.checked = prefs.zeroPressure;
  zp.addEventListener('change', () => { prefs.zeroPressure = zp.checked; });
  on('history', markUndo);
  on('transform', () => {
    markUndo();
    if (state.tool === 'operation' && !refreshReadout()) buildToolOptions();
  });
  on('selection', () => { if (state.tool === 'move' || state.tool === 'select') buildToolOptions(); });
  applySymmetry();
  markSnap();
  markUndo();
  buildToolOptions();
}

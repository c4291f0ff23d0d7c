// The Layer panel: the active layer's opacity, blending and switches, the
// rows with thumbnails, eye, ⚙ and in-place rename, drag reordering, the
// properties dialog and the foot buttons. The commands are features/layer-ops.js.
import { state, prefs, ui } from '../state.js';
import { on } from '../core/signals.js';
import { layerPicture } from '../core/document.js';
import { snapshot, pushHist } from '../core/history.js';
import { requestRender } from '../core/render.js';
import { escapeHTML } from '../core/colour.js';
import { symbolSVG } from '../core/icons.js';
import { openForm } from './form-dialog.js';
import { showMarkup, forgetMarkup } from './markup.js';
import {
  blendLabel, setActiveLayer, addLayer, duplicateLayer, mergeDown, moveLayer, moveLayerTo,
  clearLayer, deleteLayer, setLayerProps, setClip,
} from '../features/layer-ops.js';

export { setActiveLayer, addLayer, duplicateLayer, mergeDown, moveLayer, deleteLayer };

// Blend modes in the drop-down's order: value, label.
export const BLENDS = [
  ['source-over', 'Normal'], ['multiply', 'Multiply'], ['screen', 'Screen'], ['overlay', 'Overlay'],
  ['darken', 'Darken'], ['lighten', 'Lighten'], ['color-dodge', 'Colour Dodge'], ['color-burn', 'Colour Burn'],
  ['hard-light', 'Hard Light'], ['soft-light', 'Soft Light'], ['difference', 'Difference'], ['exclusion', 'Exclusion'],
  ['hue', 'Hue'], ['saturation', 'Saturation'], ['color', 'Colour'], ['luminosity', 'Luminosity'],
];

const THUMB_W = 80;
const THUMB_H = 60;
const THUMB_DELAY = 120;
let thumbTimer = 0;

const $ = (id) => globalThis.document.getElementById(id);

// The small second line of a row, as text; a locked layer ends in " · lock".
export function layerInfo(layer) {
  let s = `${blendLabel(layer.blend)} · ${Math.round(layer.opacity * 100)}%`;
  if (layer.alphaLock) s += ' · α';
  if (layer.clip) s += ' · clip';
  if (layer.lock) s += ' · lock';
  return s;
}

// The second line's markup: the text, with the lock drawn as an icon.
function layerInfoHTML(layer) {
  const text = escapeHTML(layerInfo(layer));
  return layer.lock ? text.replace(/ · lock$/, ` · <span class="info-lock" title="Locked">${symbolSVG('lock', 11)}</span>`) : text;
}

// Redraws the rows from the top of the stack down and sets the top controls.
export function renderLayers() {
  const list = $('layerList');
  const doc = state.doc;
  if (!list) return;
  if (!doc) { showMarkup(list, ''); return; }
  const rows = [];
  for (let i = doc.layers.length - 1; i >= 0; i--) {
    const l = doc.layers[i];
    rows.push(`<div class="layer-row${i === doc.active ? ' on' : ''}${l.clip ? ' clip' : ''}" draggable="true" data-i="${i}">`
      + `<button type="button" class="layer-eye${l.visible ? '' : ' off'}" title="Show / hide">${symbolSVG('eye', 16)}</button>`
      + `<canvas class="layer-thumb checker" width="${THUMB_W}" height="${THUMB_H}"></canvas>`
      + `<div class="layer-text"><div class="layer-name">${escapeHTML(l.name)}</div><div class="layer-info">${layerInfoHTML(l)}</div></div>`
      + `<button type="button" class="layer-gear" title="Layer properties">${symbolSVG('gear', 15)}</button></div>`);
  }
  // Rows that read the same keep their elements; only the thumbnails are drawn again.
  showMarkup(list, rows.join(''));
  const a = doc.layers[doc.active];
  if (a) {
    const op = Math.round(a.opacity * 100);
    $('layerOpacity').value = String(op);
    $('layerOpacityVal').textContent = `${op}%`;
    $('blendSelect').value = a.blend || 'source-over';
    $('alphaLock').checked = !!a.alphaLock;
    $('clipMask').checked = !!a.clip;
    $('layerLock').checked = !!a.lock;
  }
  $('onlyActive').checked = !!prefs.onlyActive;
  drawThumbs();
}

// Redraws the thumbnails 120 ms after the last call.
export function updateThumbs() {
  clearTimeout(thumbTimer);
  thumbTimer = setTimeout(() => { thumbTimer = 0; drawThumbs(); }, THUMB_DELAY);
}

// Draws every row's layer into its thumbnail, scaled to fit and centred.
export function drawThumbs() {
  const doc = state.doc;
  if (!doc) return;
  const s = Math.min(THUMB_W / doc.width, THUMB_H / doc.height);
  const w = doc.width * s;
  const h = doc.height * s;
  for (const row of globalThis.document.querySelectorAll('#layerList .layer-row')) {
    const layer = doc.layers[Number(row.dataset.i)];
    const t = row.querySelector('.layer-thumb');
    const ctx = t.getContext('2d');
    ctx.clearRect(0, 0, THUMB_W, THUMB_H);
    const c = layerPicture(layer);
    if (c) ctx.drawImage(c, (THUMB_W - w) / 2, (THUMB_H - h) / 2, w, h);
  }
}

// Replaces a row's name with a text field; Enter or leaving commits, Escape cancels.
export function renameLayerInline(row, index) {
  const nameEl = row.querySelector('.layer-name');
  const layer = state.doc?.layers[index];
  if (!nameEl || !layer) return;
  const field = globalThis.document.createElement('input');
  field.type = 'text';
  field.className = 'field layer-rename';
  field.value = layer.name;
  nameEl.replaceChildren(field);
  row.draggable = false;
  forgetMarkup(row.parentElement);
  let done = false;
  const finish = (commit) => {
    if (done) return;
    done = true;
    if (!commit || !setLayerProps(index, { name: field.value })) renderLayers();
  };
  field.addEventListener('keydown', (e) => {
    e.stopPropagation();
    if (e.key === 'Enter') finish(true);
    else if (e.key === 'Escape') finish(false);
  });
  field.addEventListener('blur', () => finish(true));
  field.addEventListener('click', (e) => e.stopPropagation());
  field.focus();
  field.select();
}

// The layer properties dialog; OK applies every field as one recorded change.
export function openLayerProps(index) {
  const doc = state.doc;
  const i = index ?? doc?.active;
  const l = doc && doc.layers[i];
  if (!l) return null;
  return openForm({
    title: 'Layer Properties',
    fields: [
      { id: 'name', type: 'text', label: 'Name', value: l.name },
      { id: 'opacity', type: 'range', label: 'Opacity %', min: 0, max: 100, value: Math.round(l.opacity * 100) },
      { id: 'blend', type: 'select', label: 'Blending', options: BLENDS, value: l.blend || 'source-over' },
      { id: 'alphaLock', type: 'check', label: 'Protect alpha', value: l.alphaLock },
      { id: 'clip', type: 'check', label: 'Clipping (to the layer below)', value: l.clip },
      { id: 'lock', type: 'check', label: "Lock (can't be drawn on)", value: l.lock },
      { id: 'visible', type: 'check', label: 'Visible', value: l.visible },
    ],
    ok: (v) => setLayerProps(i, {
      name: v.name, opacity: v.opacity / 100, blend: v.blend, alphaLock: v.alphaLock,
      clip: i > 0 && v.clip, lock: v.lock, visible: v.visible,
    }),
  });
}

// The top controls and the list's markup.
function panelHTML() {
  const blends = BLENDS.map(([v, t]) => `<option value="${v}">${t}</option>`).join('');
  return '<div class="ctl-row"><span class="ctl-label">Opacity</span>'
    + '<input type="range" id="layerOpacity" min="0" max="100" value="100"><span id="layerOpacityVal" class="ctl-num">100%</span></div>'
    + `<div class="ctl-row"><span class="ctl-label">Blending</span><select id="blendSelect" class="tiny-select">${blends}</select></div>`
    + '<div class="layer-checks">'
    + '<label><input type="checkbox" id="alphaLock"> Protect alpha</label>'
    + '<label><input type="checkbox" id="clipMask"> Clipping</label>'
    + '<label><input type="checkbox" id="layerLock"> Lock</label>'
    + '<label><input type="checkbox" id="onlyActive"> Show only active</label>'
    + '</div><div id="layerList" class="layer-list"></div>';
}

// Foot buttons: icon, tooltip, action.
const FOOT = [
  ['plus', 'New layer (Ctrl+Shift+N)', () => addLayer()],
  ['duplicate', 'Duplicate (Ctrl+J)', () => duplicateLayer()],
  ['merge-down', 'Merge down (Ctrl+E)', () => mergeDown()],
  ['up', 'Move up', () => moveLayer(+1)],
  ['down', 'Move down', () => moveLayer(-1)],
  ['clear', 'Clear (Del)', () => clearLayer()],
  ['trash', 'Delete layer (Ctrl+Shift+Del)', () => deleteLayer()],
];

// Binds the opacity slider: live changes, one recorded change per drag.
function bindOpacity() {
  const slider = $('layerOpacity');
  slider.addEventListener('input', () => {
    const doc = state.doc;
    const l = doc && doc.layers[doc.active];
    if (!l) return;
    if (!ui.opacitySnap) ui.opacitySnap = snapshot(false);
    l.opacity = Number(slider.value) / 100;
    $('layerOpacityVal').textContent = `${slider.value}%`;
    requestRender();
  });
  slider.addEventListener('change', () => {
    const before = ui.opacitySnap;
    ui.opacitySnap = null;
    if (!before || !state.doc) return;
    const after = snapshot(false);
    if (before.layers[before.active]?.opacity !== after.layers[after.active]?.opacity) pushHist({ t: 'doc', before, after });
    renderLayers();
  });
}

// Binds the rows: activate, eye, ⚙, rename on double click, drag and drop.
function bindList(list) {
  const rowOf = (e) => e.target.closest('.layer-row');
  list.addEventListener('click', (e) => {
    const row = rowOf(e);
    if (!row || e.target.closest('.layer-rename')) return;
    const i = Number(row.dataset.i);
    if (e.target.closest('.layer-eye')) {
      setLayerProps(i, { visible: !state.doc.layers[i].visible });
    } else if (e.target.closest('.layer-gear')) {
      openLayerProps(i);
    } else {
      setActiveLayer(i);
    }
  });
  list.addEventListener('dblclick', (e) => {
    const row = rowOf(e);
    if (row && e.target.closest('.layer-name')) renameLayerInline(row, Number(row.dataset.i));
  });
  let dragFrom = -1;
  list.addEventListener('dragstart', (e) => {
    const row = rowOf(e);
    if (!row) return;
    dragFrom = Number(row.dataset.i);
    e.dataTransfer.effectAllowed = 'move';
    e.dataTransfer.setData('text/x-ombrel-layer', String(dragFrom));
  });
  const clearMarks = () => list.querySelectorAll('.drop-target').forEach((r) => r.classList.remove('drop-target'));
  list.addEventListener('dragover', (e) => {
    const row = rowOf(e);
    if (!row || dragFrom < 0) return;
    e.preventDefault();
    clearMarks();
    row.classList.add('drop-target');
  });
  list.addEventListener('dragleave', (e) => { if (!list.contains(e.relatedTarget)) clearMarks(); });
  list.addEventListener('drop', (e) => {
    const row = rowOf(e);
    clearMarks();
    // only rows of this list carry a layer; text or files dragged in are ignored
    if (!row || dragFrom < 0) return;
    e.preventDefault();
    moveLayerTo(dragFrom, Number(row.dataset.i));
    dragFrom = -1;
  });
  list.addEventListener('dragend', () => { dragFrom = -1; clearMarks(); });
}

// Builds the Layer panel once and binds its controls and foot buttons.
export function bindLayerButtons() {
  const d = globalThis.document;
  const body = d.querySelector('#layerPanel .pbody');
  if (!body || $('layerList')) return;
  body.innerHTML = panelHTML();
  const foot = d.createElement('div');
  foot.className = 'pfoot';
  for (const [icon, title, run] of FOOT) {
    const b = d.createElement('button');
    b.type = 'button';
    b.className = 'icon-btn';
    b.innerHTML = symbolSVG(icon, 16);
    b.title = title;
    b.addEventListener('click', () => { if (state.doc) run(); });
    foot.append(b);
  }
  body.after(foot);
  bindOpacity();
  $('blendSelect').addEventListener('change', (e) => { if (state.doc) setLayerProps(state.doc.active, { blend: e.target.value }); });
  $('alphaLock').addEventListener('change', (e) => { if (state.doc) setLayerProps(state.doc.active, { alphaLock: e.target.checked }); });
  $('layerLock').addEventListener('change', (e) => { if (state.doc) setLayerProps(state.doc.active, { lock: e.target.checked }); });
  $('clipMask').addEventListener('change', (e) => {
    if (!state.doc) return;
    if (!setClip(e.target.checked)) e.target.checked = !!state.doc.layers[state.doc.active]?.clip;
  });
  $('onlyActive').addEventListener('change', (e) => { prefs.onlyActive = e.target.checked; requestRender(); });
  bindList($('layerList'));
  on('layers', renderLayers);
  on('pixels', updateThumbs);
  renderLayers();
}

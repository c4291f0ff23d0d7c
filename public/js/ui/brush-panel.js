// The Brush Preview and Brush panels: the S-shaped sample stroke, the grouped
// and searchable preset list, and new / settings / delete.
import { state, paint, ui } from '../state.js';
import { drawSampleStroke, aaFor, saveBrushes } from '../paint/brush-engine.js';
import { groupTag } from '../paint/brushes.js';
import { escapeHTML } from '../core/colour.js';
import { symbolSVG } from '../core/icons.js';
import { on } from '../core/signals.js';
import { groupBrushes, readCollapsed, writeCollapsed, previewPoints, newBrushId } from './brush-list.js';
import { syncSizeUI, syncBrushControl } from './size-panel.js';
import { setTool } from './tools-panel.js';
import { openBrushSettings } from './brush-settings.js';
import { showMarkup } from './markup.js';

const PREVIEW_W = 560;
const PREVIEW_H = 140;

const $ = (id) => globalThis.document.getElementById(id);

// Local storage, or null when the page may not use it.
function store() {
  try {
    return globalThis.localStorage;
  } catch {
    return null;
  }
}

// What the preview shows now (preset, size, edge smoothing, canvas size) and
// the frame that will draw it again, if one is asked for.
let previewShows = '';
let previewFrame = 0;

// Paints the selected preset's sample stroke in #111111 into the preview
// canvas, on the next frame (once for every change made before it) and only
// while the preview shows: the stroke takes as long as a short stroke on the
// canvas, and the gallery hides it at start-up. A preview shown again later
// is drawn then.
export function drawBrushPreview() {
  if (!previewFrame) previewFrame = globalThis.requestAnimationFrame(paintPreview);
}

function paintPreview() {
  previewFrame = 0;
  const c = $('brushPreviewCanvas');
  const preset = paint.brush;
  if (!c || !preset || !c.offsetParent) return;
  const size = Math.max(2, Math.min(2 * preset.size, 60));
  const aa = aaFor(preset);
  const shows = JSON.stringify([preset, size, aa, c.width, c.height]);
  if (shows === previewShows) return;
  previewShows = shows;
  drawSampleStroke(c, preset, size, previewPoints(c.width, c.height, size), aa);
}

// Redraws the preset list from the search text and the collapsed groups.
export function renderBrushList() {
  const list = $('brushList');
  if (!list) return;
  const search = $('brushSearch')?.value ?? '';
  const groups = groupBrushes(paint.brushes, search, ui.collapsed);
  const mark = state.tool === 'brush' && paint.brush ? paint.brush.id : null;
  const html = [];
  for (const g of groups) {
    html.push(`<div class="brush-group" data-group="${escapeHTML(g.name)}"><span class="bg-caret" data-open="${g.open ? 'yes' : 'no'}">${symbolSVG(g.open ? 'down' : 'right', 10)}</span> ${escapeHTML(g.name)} <span class="muted">[${g.items.length}]</span></div>`);
    if (!g.open) continue;
    for (const b of g.items) {
      html.push(`<div class="brush-row${b.id === mark ? ' on' : ''}" data-id="${escapeHTML(b.id)}">`
        + `<span class="brush-tag" style="background:${groupTag(b.group)}"></span>`
        + `<span class="brush-size">${escapeHTML(String(b.size))}</span>`
        + `<span class="brush-name">${escapeHTML(b.name)}</span>`
        + `<button type="button" class="brush-gear" title="Brush settings">${symbolSVG('gear', 14)}</button></div>`);
    }
  }
  showMarkup(list, html.join(''));
}

// Makes a preset the selected one (the first when none has the id) and shows it.
export function selectBrush(id) {
  if (!paint.brushes.length) return;
  paint.brush = paint.brushes.find((b) => b.id === id) || paint.brushes[0];
  if (state.tool !== 'brush') setTool('brush');
  else syncSizeUI();
  syncBrushControl();
  renderBrushList();
  drawBrushPreview();
}

// Collapses or opens a brush group and stores the collapsed set.
export function toggleGroup(name) {
  if (ui.collapsed.has(name)) ui.collapsed.delete(name);
  else ui.collapsed.add(name);
  const s = store();
  if (s) writeCollapsed(s, ui.collapsed);
  renderBrushList();
}

// "＋": a copy of the selected preset in the Custom group, selected, its settings open.
export function newBrush() {
  const src = paint.brush;
  if (!src) return;
  const copy = JSON.parse(JSON.stringify(src));
  copy.id = newBrushId(Date.now());
  while (paint.brushes.some((b) => b.id === copy.id)) copy.id += 'x';
  copy.name = `${src.name} copy`;
  copy.group = 'Custom';
  paint.brushes.push(copy);
  saveBrushes();
  if (ui.collapsed.delete('Custom')) {
    const s = store();
    if (s) writeCollapsed(s, ui.collapsed);
  }
  selectBrush(copy.id);
  openBrushSettings();
}

// "🗑": removes the selected preset after confirmation; nothing with one left.
export function deleteBrush() {
  if (paint.brushes.length <= 1 || !paint.brush) return;
  const name = paint.brush.name;
  if (!globalThis.confirm(`Delete the brush “${name}”? (Brush ▸ Reset brushes brings the built-in ones back.)`)) return;
  const i = paint.brushes.indexOf(paint.brush);
  if (i >= 0) paint.brushes.splice(i, 1);
  saveBrushes();
  selectBrush(paint.brushes[0].id);
}

// Builds the Brush Preview and Brush panels and binds them once.
export function bindBrushes() {
  const d = globalThis.document;
  if ($('brushList')) return;
  const s = store();
  ui.collapsed = s ? readCollapsed(s) : new Set();
  on('brush', () => {
    renderBrushList();
    drawBrushPreview();
  });
  const pv = d.querySelector('#brushPreviewPanel .pbody');
  if (pv) {
    const c = d.createElement('canvas');
    c.id = 'brushPreviewCanvas';
    c.className = 'brush-preview checker';
    c.width = PREVIEW_W;
    c.height = PREVIEW_H;
    pv.append(c);
    // The preview is drawn when it shows (the studio, its panel opened).
    if (globalThis.IntersectionObserver) {
      new IntersectionObserver((seen) => { if (seen.some((e) => e.isIntersecting)) drawBrushPreview(); }).observe(c);
    }
  }
  const body = d.querySelector('#brushPanel .pbody');
  if (body) {
    body.innerHTML = '<input type="search" id="brushSearch" class="field" placeholder="Find a brush…" spellcheck="false" autocomplete="off">'
      + '<div id="brushList" class="brush-list"></div>';
    const foot = d.createElement('div');
    foot.className = 'pfoot';
    foot.innerHTML = `<button type="button" class="icon-btn" id="brushNewBtn" title="New brush (a copy of this one)">${symbolSVG('plus')}</button>`
      + `<button type="button" class="icon-btn" id="brushSetBtn" title="Brush settings">${symbolSVG('gear')}</button>`
      + `<button type="button" class="icon-btn" id="brushDelBtn" title="Delete brush">${symbolSVG('trash')}</button>`;
    body.after(foot);
    const search = $('brushSearch');
    search.addEventListener('input', renderBrushList);
    search.addEventListener('keydown', (e) => e.stopPropagation());
    $('brushList').addEventListener('click', (e) => {
      const g = e.target.closest('.brush-group');
      if (g) { toggleGroup(g.dataset.group); return; }
      const r = e.target.closest('.brush-row');
      if (!r) return;
      selectBrush(r.dataset.id);
      if (e.target.closest('.brush-gear')) openBrushSettings();
    });
    $('brushNewBtn').addEventListener('click', newBrush);
    $('brushSetBtn').addEventListener('click', openBrushSettings);
    $('brushDelBtn').addEventListener('click', deleteBrush);
  }
  syncBrushControl();
  renderBrushList();
  drawBrushPreview();
}

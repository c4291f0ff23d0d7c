// The palettes in the Colour panel: the drop-down, the swatches with their
// right-click menu, "＋", the lock and the "⋯" menu. Storage is palette-store.js.
import { state, ui } from '../state.js';
import { escapeHTML } from '../core/colour.js';
import { toast } from '../core/toast.js';
import { showMenu } from './menu.js';
import { loadPalettes, storePalettes, paletteName } from './palette-store.js';
import { on } from '../core/signals.js';
import { setMain } from '../core/colour-state.js';
import { symbolSVG } from '../core/icons.js';
import { paletteFromCanvas, importPalette, exportPalette } from './palette-dialogs.js';

export const LOCKED_MSG = 'The palette is locked (Color menu)';
export const HAS_COLOUR_MSG = 'That colour is already in this palette';

const $ = (id) => globalThis.document.getElementById(id);

// The shown palette.
function shown() {
  return ui.palettes[ui.palIndex] || ui.palettes[0];
}

// Stores the palettes, the shown palette and the lock; redraws the panel.
export function savePalettes() {
  try {
    storePalettes(globalThis.localStorage, { palettes: ui.palettes, palIndex: ui.palIndex, locked: ui.paletteLocked });
  } catch {
    // storage refused: the palettes still hold for this run
  }
  renderPalettes();
}

// Fills the drop-down and the swatches of the shown palette.
export function renderPalettes() {
  const sel = $('paletteSelect');
  const area = $('paletteSwatches');
  if (!sel || !area) return;
  ui.palIndex = Math.max(0, Math.min(ui.palettes.length - 1, ui.palIndex));
  sel.replaceChildren(...ui.palettes.map((p, i) => new Option(`${p.name} (${p.colors.length})`, String(i))));
  sel.value = String(ui.palIndex);
  const pal = shown();
  $('palAddColor').disabled = ui.paletteLocked;
  if (!pal || !pal.colors.length) {
    // the ＋ of the message is the button's own icon, not a font's sign
    area.innerHTML = `<div class="muted pal-empty">Empty palette — pick a colour and press <span class="pal-plus" title="＋">${symbolSVG('plus', 12)}</span></div>`;
  } else {
    const tail = ui.paletteLocked ? '' : ' — right-click to remove or replace';
    area.innerHTML = pal.colors.map((c, i) => `<button type="button" class="pal-sw" data-i="${i}" style="background:${escapeHTML(c)}" title="${escapeHTML(c + tail)}"></button>`).join('');
  }
  markPaletteColor();
}

// Marks the swatches equal to the main colour.
export function markPaletteColor() {
  for (const b of globalThis.document.querySelectorAll('#paletteSwatches .pal-sw')) {
    const c = shown()?.colors[Number(b.dataset.i)];
    b.classList.toggle('marked', c === state.color);
  }
}

// Appends the main colour to the shown palette ("＋").
export function addColorToPalette() {
  const pal = shown();
  if (!pal) return;
  if (ui.paletteLocked) { toast(LOCKED_MSG); return; }
  if (pal.colors.includes(state.color)) { toast(HAS_COLOUR_MSG); return; }
  pal.colors.push(state.color);
  savePalettes();
}

// Turns the lock on or off.
export function setPaletteLock(on) {
  ui.paletteLocked = !!on;
  savePalettes();
}

// Shows the palette at an index and stores the choice.
export function showPalette(i) {
  ui.palIndex = Math.max(0, Math.min(ui.palettes.length - 1, Number(i) || 0));
  savePalettes();
}

// Makes an empty palette with a name and shows it.
export function newPalette(name) {
  const n = paletteName(name);
  if (!n) return;
  ui.palettes.push({ name: n, colors: [] });
  ui.palIndex = ui.palettes.length - 1;
  savePalettes();
}

// Gives the shown palette a new name (allowed while locked).
export function renamePalette(name) {
  const n = paletteName(name);
  const pal = shown();
  if (!n || !pal) return;
  pal.name = n;
  savePalettes();
}

// Appends a palette record {name, colors} (made or read from a file) and shows it.
export function addPalette(record) {
  ui.palettes.push({ name: record.name, colors: [...record.colors] });
  ui.palIndex = ui.palettes.length - 1;
  savePalettes();
}

// Appends a copy of the shown palette named "{name} copy" and shows it.
export function duplicatePalette() {
  const pal = shown();
  if (!pal) return;
  ui.palettes.push({ name: `${pal.name} copy`, colors: [...pal.colors] });
  ui.palIndex = ui.palettes.length - 1;
  savePalettes();
}

// Removes the shown palette (never the last one) and shows the first.
export function deletePalette() {
  if (ui.palettes.length < 2) return;
  ui.palettes.splice(ui.palIndex, 1);
  ui.palIndex = 0;
  savePalettes();
}

// Empties the shown palette (not while locked).
export function clearPalette() {
  if (ui.paletteLocked) { toast(LOCKED_MSG); return; }
  const pal = shown();
  if (!pal) return;
  pal.colors = [];
  savePalettes();
}

// The "⋯" menu entries (also Colour ▸ Palettes).
export function paletteMenuItems() {
  return [
    { label: 'New empty palette…', action: () => { const a = globalThis.prompt('Name for the new palette', 'My palette'); if (a !== null) newPalette(a); } },
    { label: 'New palette from my canvas…', disabled: () => !state.doc, action: () => paletteFromCanvas(addPalette) },
    { label: 'Rename palette…', action: () => { const a = globalThis.prompt('Rename palette', shown()?.name ?? ''); if (a !== null) renamePalette(a); } },
    { label: 'Duplicate palette', action: duplicatePalette },
    { label: 'Delete palette…', disabled: () => ui.palettes.length < 2, action: () => { if (globalThis.confirm(`Delete the palette “${shown().name}”?`)) deletePalette(); } },
    { label: 'Clear all colours in this palette', disabled: () => ui.paletteLocked, action: () => { if (globalThis.confirm('Remove every colour from this palette?')) clearPalette(); } },
    '-',
    { label: 'Import palette (.aco, .gpl, .json)…', action: () => importPalette(addPalette) },
    { label: 'Export palette as .aco', action: () => exportPalette(shown(), 'aco') },
    { label: 'Export palette as .json', action: () => exportPalette(shown(), 'json') },
    '-',
    { label: 'Lock palette', check: () => ui.paletteLocked, action: () => setPaletteLock(!ui.paletteLocked) },
  ];
}

// The right-click menu of a swatch (only the lock message while locked).
function swatchMenu(i, x, y) {
  if (ui.paletteLocked) { toast(LOCKED_MSG); return; }
  const pal = shown();
  showMenu([
    { label: 'Use this colour', action: () => setMain(pal.colors[i]) },
    { label: 'Replace with current colour', action: () => { pal.colors[i] = state.color; savePalettes(); } },
    { label: 'Remove from palette', action: () => { pal.colors.splice(i, 1); savePalettes(); } },
  ], x, y);
}

// Reads the stored palettes, builds the palette rows and binds them once.
export function bindPalettes() {
  const box = $('palettesBox');
  if (!box || $('paletteSelect')) return;
  on('colour', (change) => { if (change?.part === 'main') markPaletteColor(); });
  let store = null;
  try { store = globalThis.localStorage; } catch { store = null; }
  const got = loadPalettes(store);
  ui.palettes = got.palettes;
  ui.palIndex = got.palIndex;
  ui.paletteLocked = got.locked;
  box.innerHTML = '<div class="pal-head">'
    + '<select id="paletteSelect" class="tiny-select" title="Choose a palette"></select>'
    + `<button type="button" class="icon-btn" id="palAddColor" title="Add the current colour to this palette">${symbolSVG('plus', 15)}</button>`
    + `<button type="button" class="icon-btn" id="palMenuBtn" title="Palette options">${symbolSVG('more', 15)}</button>`
    + '</div><div id="paletteSwatches" class="pal-swatches"></div>';
  $('paletteSelect').addEventListener('change', (e) => showPalette(e.target.value));
  $('palAddColor').addEventListener('click', addColorToPalette);
  $('palMenuBtn').addEventListener('click', (e) => {
    const r = e.currentTarget.getBoundingClientRect();
    showMenu(paletteMenuItems, r.left, r.bottom + 4);
  });
  const area = $('paletteSwatches');
  area.addEventListener('click', (e) => {
    const b = e.target.closest('.pal-sw');
    if (b) setMain(shown().colors[Number(b.dataset.i)]);
  });
  area.addEventListener('contextmenu', (e) => {
    const b = e.target.closest('.pal-sw');
    if (!b) return;
    e.preventDefault();
    swatchMenu(Number(b.dataset.i), e.clientX, e.clientY);
  });
  renderPalettes();
}

// Showing and hiding panels: each panel's ✕, the Window menu's toggles, Tab
// for both side columns at once, and the hidden set kept in local storage.
import { ui } from '../state.js';
import { resizeOverlay } from '../paint/overlay.js';
import { drawNav } from './navigator.js';

export const HIDDEN_KEY = 'ombrel.hiddenPanels';

// The panels in order: id (data-panel) and title.
export const PANELS = [
  { id: 'color', title: 'Colour' },
  { id: 'brushControl', title: 'Brush Control' },
  { id: 'brushPreview', title: 'Brush Preview' },
  { id: 'brush', title: 'Brush' },
  { id: 'brushSize', title: 'Brush Size' },
  { id: 'layer', title: 'Layer' },
  { id: 'navigator', title: 'Navigator' },
];

// The hidden panel ids as stored, keeping only known ids.
export function readHidden(store) {
  try {
    const v = JSON.parse(store.getItem(HIDDEN_KEY));
    return new Set(Array.isArray(v) ? v.filter((id) => PANELS.some((p) => p.id === id)) : []);
  } catch {
    return new Set();
  }
}

// Local storage, or null when the page may not use it.
function store() {
  try {
    return globalThis.localStorage;
  } catch {
    return null;
  }
}

// Resizes the overlay and redraws the navigator once layout has settled.
function relayout() {
  requestAnimationFrame(() => {
    resizeOverlay();
    drawNav();
  });
}

// Hides the panels in the hidden set, shows the others and stores the set.
export function applyPanels() {
  const d = globalThis.document;
  for (const p of PANELS) {
    const el = d.querySelector(`[data-panel="${p.id}"]`);
    if (el) el.classList.toggle('hidden', ui.hiddenPanels.has(p.id));
  }
  const s = store();
  try {
    if (s) s.setItem(HIDDEN_KEY, JSON.stringify([...ui.hiddenPanels]));
  } catch {
    // storage refused: the panels still follow the set for this run
  }
  relayout();
}

// Whether a panel is shown (for the Window menu's check marks).
export function panelShown(id) {
  return !ui.hiddenPanels.has(id);
}

// Hides or shows one panel.
export function togglePanel(id) {
  if (!PANELS.some((p) => p.id === id)) return;
  if (ui.hiddenPanels.has(id)) ui.hiddenPanels.delete(id);
  else ui.hiddenPanels.add(id);
  applyPanels();
}

// Hides one panel (its ✕).
export function hidePanel(id) {
  ui.hiddenPanels.add(id);
  applyPanels();
}

// Whether the side columns are hidden with Tab.
export function panelsOff() {
  return globalThis.document.body.classList.contains('panels-off');
}

// Hides or shows both side columns together without touching the hidden set.
export function togglePanelsAll() {
  const d = globalThis.document;
  const off = d.body.classList.toggle('panels-off');
  for (const id of ['leftCol', 'rightCol']) d.getElementById(id)?.classList.toggle('hidden', off);
  relayout();
}

// Window ▸ "Show all panels": empties the hidden set and brings the side columns back.
export function showAllPanels() {
  ui.hiddenPanels.clear();
  applyPanels();
  if (panelsOff()) togglePanelsAll();
}

// Reads the stored hidden set and binds every panel's ✕ (Tab is the page's
// key handler's, which knows when keys belong to the studio).
export function bindPanels() {
  const d = globalThis.document;
  const s = store();
  ui.hiddenPanels = s ? readHidden(s) : new Set();
  for (const p of PANELS) {
    const el = d.querySelector(`[data-panel="${p.id}"]`);
    const x = el?.querySelector('.pclose');
    if (x) x.addEventListener('click', () => hidePanel(p.id));
  }
}

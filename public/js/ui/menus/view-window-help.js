// The View, Animation, Window and Help menus.
import { state, prefs, view, anim } from '../../state.js';
import { drawOverlay } from '../../paint/overlay.js';
import { zoomCenter, setZoom, fitView, rotateView, flipView } from '../../core/view.js';
import { requestRender } from '../../core/render.js';
import { togglePanelsAll, togglePanel, panelShown, showAllPanels, PANELS } from '../panels.js';
import { toggleTheme, currentTheme } from '../theme.js';
import { openForm } from '../form-dialog.js';
import { renderLayers } from '../layer-panel.js';
import { duplicateLayer } from '../../features/layer-ops.js';
import { openClaude, toggleClaude } from '../../assistant/panel.js';
import { aboutDialog } from '../help-dialogs.js';
import { setOnion, frameStep, addFrame } from '../../features/animation.js';
import { animSettings, playAnimation } from '../animation-dialogs.js';
import { openExport } from '../export-dialog.js';

// Puts the page into the web view's full-screen mode, or takes it out.
export function toggleFullScreen() {
  const d = globalThis.document;
  if (d.fullscreenElement) d.exitFullscreen?.().catch(() => {});
  else d.documentElement.requestFullscreen?.().catch(() => {});
}

// View ▸ Grid size…: the grid shows and follows the slider while the form is
// open; OK keeps the size, Cancel puts back the size and grid from before.
export function gridSizeDialog() {
  const before = { size: prefs.gridSize, on: prefs.grid };
  const show = (v) => {
    const n = Math.round(Number(v.size));
    if (!Number.isFinite(n)) return;
    prefs.gridSize = Math.max(4, Math.min(512, n));
    prefs.grid = true;
    drawOverlay();
  };
  openForm({
    title: 'Grid size',
    fields: [{ id: 'size', type: 'range', label: 'Square size (px)', value: prefs.gridSize, min: 4, max: 512, step: 1 }],
    preview: show,
    live: true,
    ok: show,
    cancel: () => {
      prefs.gridSize = before.size;
      prefs.grid = before.on;
      drawOverlay();
    },
  });
}

// View ▸ Show only the active layer: the preference, the layer panel's box and the picture.
function toggleOnlyActive() {
  prefs.onlyActive = !prefs.onlyActive;
  renderLayers();
  requestRender();
}

// The View menu's entries.
export function viewMenu() {
  const noDoc = !state.doc;
  return [
    { label: 'Zoom in', key: 'Ctrl+=', disabled: noDoc, action: () => zoomCenter(1.25) },
    { label: 'Zoom out', key: 'Ctrl+-', disabled: noDoc, action: () => zoomCenter(0.8) },
    { label: 'Actual pixels (100%)', key: 'Ctrl+1', disabled: noDoc, action: () => setZoom(1) },
    { label: 'Fit to window', key: 'Ctrl+0', disabled: noDoc, action: fitView },
    '-',
    { label: 'Rotate view left', disabled: noDoc, action: () => rotateView(-15) },
    { label: 'Rotate view right', disabled: noDoc, action: () => rotateView(15) },
    { label: 'Reset rotation', disabled: noDoc, action: () => rotateView(0, true) },
    { label: 'Mirror the view', disabled: noDoc, check: view.flip, action: flipView },
    '-',
    { label: 'Grid', key: "Ctrl+'", check: prefs.grid, action: () => { prefs.grid = !prefs.grid; drawOverlay(); } },
    { label: 'Grid size…', action: gridSizeDialog },
    { label: 'Show only the active layer', check: prefs.onlyActive, action: toggleOnlyActive },
    '-',
    { label: 'Hide / show panels', key: 'Tab', action: togglePanelsAll },
    { label: 'Full screen', key: 'F11', action: toggleFullScreen },
    { label: 'Dark mode', check: currentTheme() === 'dark', action: toggleTheme },
  ];
}

// The Animation menu's entries.
export function animationMenu() {
  const noDoc = !state.doc;
  return [
    { label: 'Onion skin mode', check: anim.onion, action: () => setOnion(!anim.onion) },
    { label: 'Animation settings…', action: animSettings },
    '-',
    { label: 'Previous frame', key: ',', disabled: noDoc, action: () => frameStep(-1) },
    { label: 'Next frame', key: '.', disabled: noDoc, action: () => frameStep(1) },
    { label: 'Add frame', disabled: noDoc, action: addFrame },
    { label: 'Duplicate frame', disabled: noDoc, action: duplicateLayer },
    '-',
    { label: 'Play preview…', disabled: noDoc, action: playAnimation },
    { label: 'Export animation (GIF)…', disabled: noDoc, action: () => openExport('agif') },
  ];
}

// Whether the assistant drawer is open.
function drawerOpen() {
  return !!globalThis.document.getElementById('claudeDrawer')?.classList.contains('open');
}

// The Window menu's entries.
export function windowMenu() {
  return [
    ...PANELS.map((p) => ({ label: p.title, check: panelShown(p.id), action: () => togglePanel(p.id) })),
    '-',
    { label: 'Claude', check: drawerOpen(), action: toggleClaude },
    { label: 'Show all panels', action: showAllPanels },
  ];
}

// The Help menu's entries; showShortcuts opens Keyboard shortcuts….
export function helpMenu(showShortcuts) {
  return [
    { label: 'Keyboard shortcuts…', action: showShortcuts },
    { label: 'Ask Claude for help…', action: openClaude },
    '-',
    { label: 'About Ombrel', action: aboutDialog },
  ];
}

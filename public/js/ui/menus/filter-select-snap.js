// The Filter, Select and Snap menus.
import { state, prefs, paint } from '../../state.js';
import { drawOverlay } from '../../paint/overlay.js';
import { selectAll, deselect, invertSel, growSel, selFromLayer } from '../../paint/selection.js';
import { SNAP_MODES } from '../../paint/snap.js';
import { setSnapDegrees, centreSnap } from '../../paint/snap-control.js';
import { setSnapMode } from '../toolbar.js';
import { openForm } from '../form-dialog.js';
import { toolEntry } from './tool-entries.js';

// The Filter menu's entries, built from the filter table.
export { filterEntries as filterMenu } from '../filter-dialog.js';

// The Grow… and Shrink… forms: a pixel slider, 2 at start; OK grows (sign 1) or shrinks (-1).
function growForm(title, sign) {
  openForm({
    title,
    fields: [{ id: 'by', type: 'range', label: 'By (px)', value: 2, min: 1, max: 50, step: 1 }],
    ok: (v) => {
      const n = Math.max(1, Math.min(50, Math.round(Number(v.by) || 2)));
      growSel(sign * n);
    },
  });
}

// The Select menu's entries.
export function selectMenu() {
  const noDoc = !state.doc;
  const noSel = noDoc || !state.sel;
  return [
    { label: 'Select all', key: 'Ctrl+A', disabled: noDoc, action: selectAll },
    { label: 'Deselect', key: 'Ctrl+D', disabled: noSel, action: deselect },
    { label: 'Invert selection', key: 'Ctrl+I', disabled: noDoc, action: invertSel },
    '-',
    { label: 'Grow…', disabled: noSel, action: () => growForm('Grow selection', 1) },
    { label: 'Shrink…', disabled: noSel, action: () => growForm('Shrink selection', -1) },
    { label: "Select what's drawn on this layer", disabled: noDoc, action: selFromLayer },
    '-',
    {
      label: 'Show the selection edge',
      check: prefs.showSelEdge,
      action: () => { prefs.showSelEdge = !prefs.showSelEdge; drawOverlay(); },
    },
    '-',
    ...['select', 'lasso', 'wand', 'selpen', 'selerase'].map(toolEntry),
  ];
}

// Snap ▸ Set angle…: the guides follow the slider while the form is open; OK
// keeps the angle, Cancel puts back the angle from before.
export function snapAngleDialog() {
  const before = paint.snapAngle;
  const deg = Math.round((before * 180) / Math.PI);
  openForm({
    title: 'Snap angle',
    fields: [{ id: 'angle', type: 'range', label: 'Angle (degrees)', value: Math.max(0, Math.min(180, deg)), min: 0, max: 180, step: 1 }],
    preview: (v) => setSnapDegrees(v.angle),
    live: true,
    ok: (v) => setSnapDegrees(v.angle),
    cancel: () => {
      paint.snapAngle = before;
      drawOverlay();
    },
  });
}

// The Snap menu's entries.
export function snapMenu() {
  return [
    ...SNAP_MODES.map(([mode, label]) => ({ label, check: paint.snap === mode, action: () => setSnapMode(mode) })),
    '-',
    { label: 'Set angle…', action: snapAngleDialog },
    { label: 'Put the centre in the middle of the canvas', action: centreSnap },
  ];
}

// The Colour and Brush menus, and the brush file commands the Brush menu owns.
import { state, ui, opt, paint } from '../../state.js';
import { buildToolOptions } from '../toolbar.js';
import { toast } from '../../core/toast.js';
import { setPickerMode } from '../colour-panel.js';
import { setTransparent, swapColours, resetColours } from '../../core/colour-state.js';
import { addColorToPalette, paletteMenuItems } from '../palettes-panel.js';
import { newBrush, deleteBrush, selectBrush, renderBrushList } from '../brush-panel.js';
import { initBrushes, saveBrushes } from '../../paint/brush-engine.js';
import { BRUSHES_KEY } from '../../paint/brushes.js';
import { pickFile } from '../../features/workflow.js';
import { downloadBlob } from '../../features/download.js';
import { openBrushSettings } from '../brush-settings.js';
import { pressureDialog } from '../pressure-dialog.js';
import { brushesFromText, brushesFileText, importMessage } from '../brush-import.js';

// The Colour menu's entries.
export function colourMenu() {
  const style = (label, mode) => ({ label, check: ui.pickerMode === mode, action: () => setPickerMode(mode) });
  return [
    { label: 'Transparent colour (brushes erase)', key: 'Shift+Z', check: state.transparentMode, action: () => setTransparent(!state.transparentMode) },
    { label: 'Swap main and second colour', key: 'X', action: swapColours },
    { label: 'Reset to black and white', key: 'D', action: resetColours },
    '-',
    style('Wheel + square', 'square'),
    style('Wheel + triangle', 'triangle'),
    style('Colour bars', 'bars'),
    '-',
    { label: 'Add colour to palette', disabled: ui.paletteLocked, action: addColorToPalette },
    { label: 'Palettes', sub: paletteMenuItems },
    '-',
    {
      label: 'Gradients use the second colour',
      check: opt.gradBg,
      action: () => { opt.gradBg = !opt.gradBg; buildToolOptions(); },
    },
  ];
}

// Brush ▸ Import brushes…: appends the presets of a picked brush list file.
export async function importBrushes(file) {
  try {
    const taken = new Set(paint.brushes.map((b) => b.id));
    const { brushes, skipped } = brushesFromText(await file.text(), taken);
    paint.brushes.push(...brushes);
    saveBrushes();
    renderBrushList();
    toast(importMessage(brushes.length, skipped));
  } catch (err) {
    toast("Couldn't import: " + (err?.message || err), 5000);
  }
}

// Brush ▸ Export all brushes…: downloads the preset list as "Ombrel brushes.json".
export function exportBrushes() {
  const blob = new Blob([brushesFileText(paint.brushes)], { type: 'application/json' });
  downloadBlob(blob, 'Ombrel brushes.json');
}

// Brush ▸ Reset to the built-in brushes: after confirmation the stored presets
// go and the built-in list comes back with its first preset selected.
export function resetBrushes() {
  if (!globalThis.confirm('Put all brushes back to how they came? Your own brushes will be removed.')) return;
  try {
    globalThis.localStorage.removeItem(BRUSHES_KEY);
  } catch {
    // storage disabled: the built-in list below still replaces the presets
  }
  initBrushes();
  selectBrush(paint.brushes[0]?.id);
}

// The Brush menu's entries.
export function brushMenu() {
  return [
    { label: 'Brush settings…', action: openBrushSettings },
    { label: 'New brush (copy of this one)', action: newBrush },
    { label: 'Delete this brush', disabled: paint.brushes.length < 2, action: deleteBrush },
    '-',
    { label: 'Import brushes…', action: async () => importBrushes(await pickFile('.json,application/json')) },
    { label: 'Export all brushes…', action: exportBrushes },
    { label: 'Reset to the built-in brushes', action: resetBrushes },
    '-',
    { label: 'Pen pressure…', action: pressureDialog },
  ];
}

// The palette menu's file entries: a palette from the picture's colours,
// importing a palette file and exporting the shown palette. The rules are
// canvas-palette.js and palette-files.js; the palette list is the caller's
// (each function that makes a palette hands it to `add`).
import { state } from '../state.js';
import { flatten } from '../core/render.js';
import { newCanvas } from '../core/canvas.js';
import { toast } from '../core/toast.js';
import { pickFile } from '../features/workflow.js';
import { downloadBlob } from '../features/download.js';
import { openForm } from './form-dialog.js';
import { paletteName } from './palette-store.js';
import { sampleSize, canvasColours } from './canvas-palette.js';
import {
  readPalette, acoBlob, paletteJsonText, paletteFileName,
  PALETTE_ACCEPT, PALETTE_FILE_MAX, TOO_LARGE,
} from './palette-files.js';

const IMPORT_FAIL_MS = 4000;

// The picture's colours: the composite drawn smoothly into the sample raster, then picked.
function pictureColours(n) {
  const doc = state.doc;
  const { width, height } = sampleSize(doc.width, doc.height);
  const c = newCanvas(width, height);
  const ctx = c.getContext('2d');
  ctx.imageSmoothingEnabled = true;
  ctx.imageSmoothingQuality = 'high';
  ctx.drawImage(flatten(), 0, 0, width, height);
  return canvasColours(ctx.getImageData(0, 0, width, height).data, n);
}

// "New palette from my canvas…": asks for a name and how many colours, then
// hands the new palette to add(record).
export function paletteFromCanvas(add) {
  const doc = state.doc;
  if (!doc) return;
  const fallback = `${doc.name || 'Canvas'} colours`;
  openForm({
    title: 'New palette from my canvas',
    fields: [
      { id: 'name', type: 'text', label: 'Name', value: fallback },
      { id: 'n', type: 'range', label: 'How many colours', min: 4, max: 40, step: 1, value: 12 },
    ],
    ok: (v) => {
      if (!state.doc) return;
      const n = Math.max(4, Math.min(40, Math.round(Number(v.n)) || 12));
      const colors = pictureColours(n);
      add({ name: paletteName(v.name) ?? paletteName(fallback), colors });
      toast(`Made a palette with ${colors.length} colours from your art`);
    },
  });
}

// "Import palette (.aco, .gpl, .json)…": reads a picked file and hands the
// palette to add(record); a file that cannot be read adds nothing.
export async function importPalette(add) {
  const file = await pickFile(PALETTE_ACCEPT);
  if (!file) return;
  try {
    if (file.size > PALETTE_FILE_MAX) throw new Error(TOO_LARGE);
    const record = readPalette(file.name, new Uint8Array(await file.arrayBuffer()));
    add(record);
    toast(`Imported ${record.colors.length} colours`);
  } catch (err) {
    toast(`Couldn't import that palette: ${err?.message || err}`, IMPORT_FAIL_MS);
  }
}

// "Export palette as .aco" / ".json": downloads the palette under its own name.
export function exportPalette(palette, format) {
  if (!palette) return;
  const blob = format === 'aco'
    ? acoBlob(palette.colors)
    : new Blob([paletteJsonText(palette)], { type: 'application/json' });
  downloadBlob(blob, paletteFileName(palette.name, format));
}

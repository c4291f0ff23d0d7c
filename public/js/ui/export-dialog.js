// The Export dialog: file name, format, quality, size and the animation
// block with its looping preview; the export itself runs after it closes.
import { state, exportUi } from '../state.js';
import { openDialog } from './dialogs.js';
import { animFrames, exportPicture, currentExportName } from '../features/export-image.js';
import { exportFps } from '../features/export-rules.js';

// The hint under the format buttons, by format id.
export const EX_HINTS = {
  png: "Best quality, keeps see-through areas. Good for art you'll edit or post.",
  jpg: 'Smaller files, no see-through areas (they become white). Good for sharing photos-style art.',
  webp: 'Small files that keep see-through areas. Good for websites.',
  gif: 'Old format with only 256 colours. Use Animated GIF for moving art.',
  agif: 'Each layer becomes one frame, bottom layer first. Hide a layer to skip it.',
};

const PREVIEW_W = 320; // the preview's box (CSS pixels); small pictures are enlarged
const PREVIEW_H = 200;

const $ = (id) => document.getElementById(id);

// The animation choices of the dialog: frames per second text, pool, background.
function animChoices() {
  return { all: $('exFrames').value === 'all', bg: $('exBg').checked };
}

// Stops the animated preview.
function stopPreview() {
  clearInterval(exportUi.previewTimer);
  exportUi.previewTimer = 0;
}

// Starts the looping preview of the animated export in the dialog.
export function startExPreview() {
  stopPreview();
  const doc = state.doc;
  const canvas = $('exPreview');
  if (!doc || !canvas) return;
  const s = Math.min(PREVIEW_W / doc.width, PREVIEW_H / doc.height);
  canvas.width = Math.max(1, Math.round(doc.width * s));
  canvas.height = Math.max(1, Math.round(doc.height * s));
  const choices = animChoices();
  let i = 0;
  const tick = () => {
    const ctx = canvas.getContext('2d');
    ctx.clearRect(0, 0, canvas.width, canvas.height);
    const frames = state.doc ? animFrames(s, choices) : [];
    if (frames.length) ctx.drawImage(frames[i % frames.length], 0, 0);
    i += 1;
  };
  tick();
  exportUi.previewTimer = setInterval(tick, 1000 / exportFps($('exFps').value));
}

// Selects a format in the dialog: its button, hint, rows and preview.
export function setExFormat(format) {
  if (!EX_HINTS[format]) return;
  exportUi.format = format;
  for (const b of $('exFormat').querySelectorAll('button')) b.classList.toggle('on', b.dataset.format === format);
  $('exHint').textContent = EX_HINTS[format];
  $('exQualityRow').classList.toggle('hidden', format !== 'jpg' && format !== 'webp');
  $('exAnim').classList.toggle('hidden', format !== 'agif');
  stopPreview();
  if (format === 'agif') startExPreview();
}

// Opens the dialog with the name refilled and the remembered format, or the
// given one (the File ▸ Export entries).
export function openExport(format) {
  if (!state.doc) return;
  const dlg = $('exportDialog');
  $('exName').value = currentExportName();
  setExFormat(format || exportUi.format);
  dlg.returnValue = '';
  openDialog(dlg);
}

// Animation settings hand their rate and background choice to the dialog.
export function setExportAnimation(fps, bg) {
  $('exFps').value = String(fps);
  $('exBg').checked = !!bg;
}

// Runs the export the closed dialog describes.
function exportFromDialog() {
  exportPicture({
    name: $('exName').value,
    format: exportUi.format,
    scale: Number($('exScale').value) || 1,
    quality: Number($('exQuality').value) / 100,
    fps: $('exFps').value,
    ...animChoices(),
  });
}

// Binds the dialog's controls once at start-up.
export function initExportDialog() {
  const dlg = $('exportDialog');
  for (const b of $('exFormat').querySelectorAll('button')) {
    b.addEventListener('click', () => setExFormat(b.dataset.format));
  }
  const again = () => setExFormat(exportUi.format);
  $('exFps').addEventListener('change', again);
  $('exFrames').addEventListener('change', again);
  $('exBg').addEventListener('change', again);
  $('exQuality').addEventListener('input', () => { $('exQualityOut').textContent = $('exQuality').value; });
  $('exCancel').addEventListener('click', () => dlg.close('cancel'));
  // Escape never exports, whatever an earlier closing chose.
  dlg.addEventListener('cancel', () => { dlg.returnValue = 'cancel'; });
  dlg.addEventListener('close', () => {
    stopPreview();
    if (dlg.returnValue === 'export') exportFromDialog();
  });
}

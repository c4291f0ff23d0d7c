// Time-lapse: while recording, every change adds a snapshot of the picture
// (over white, at most 720 pixels a side); the recording exports as a GIF.
import { state, timelapse } from '../state.js';
import { newCanvas } from '../core/canvas.js';
import { compositeTo } from '../core/render.js';
import { toast } from '../core/toast.js';
import { addSnapshot, snapshotSize, timelapseGIF, TIMELAPSE_MAX } from './timelapse-record.js';
import { gifDataURL } from './export-rules.js';
import { currentExportName, sendExport, pause } from './export-image.js';
import { updateModeLabel } from './mode-label.js';

const BUSY_MS = 10000;
const DONE_MS = 5000;
const PAINT_WAIT = 30; // ms so that the message is painted before encoding blocks the page

// The composited picture over white at snapshot size, as RGBA pixels. The
// layers are composited straight at that size: a full-size flatten of a large
// picture would cost far more than the snapshot itself on every change.
// One canvas serves every capture of a size: a recording adds a snapshot per
// change, and a new canvas each time cost more than the drawing on it.
let snapshotCanvas = null;

export function timelapseSnapshot() {
  const doc = state.doc;
  const { width, height } = snapshotSize(doc.width, doc.height);
  if (snapshotCanvas?.width !== width || snapshotCanvas.height !== height) {
    snapshotCanvas = newCanvas(width, height, { willReadFrequently: true });
  }
  const ctx = snapshotCanvas.getContext('2d');
  ctx.imageSmoothingEnabled = true;
  ctx.setTransform(width / doc.width, 0, 0, height / doc.height, 0, 0);
  compositeTo(ctx);
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalCompositeOperation = 'destination-over';
  ctx.fillStyle = '#fff';
  ctx.fillRect(0, 0, width, height);
  ctx.globalCompositeOperation = 'source-over';
  return ctx.getImageData(0, 0, width, height);
}

// After-change hook: adds a snapshot while recording (900 at most).
export function captureTimelapse() {
  if (!timelapse.on || !state.doc || timelapse.frames.length >= TIMELAPSE_MAX) return;
  addSnapshot(timelapse, timelapseSnapshot());
}

// File ▸ Time-lapse ▸ Start / Pause recording.
export function toggleTimelapse() {
  timelapse.on = !timelapse.on;
  toast(timelapse.on
    ? 'Time-lapse recording: every change becomes a frame'
    : `Time-lapse paused (${timelapse.frames.length} frames)`);
  updateModeLabel();
}

// File ▸ Time-lapse ▸ Throw away the recording.
export function throwAwayTimelapse() {
  timelapse.frames = [];
  updateModeLabel();
}

// File ▸ Time-lapse ▸ Export: the recording as a looping GIF in Exports.
export async function exportTimelapse() {
  if (timelapse.frames.length < 2) {
    toast('Record a time-lapse first (File ▸ Time-lapse ▸ Start recording)');
    return;
  }
  toast('Making the time-lapse GIF…', BUSY_MS);
  await pause(PAINT_WAIT);
  try {
    const data = gifDataURL(timelapseGIF(timelapse.frames));
    const path = await sendExport({ name: `${currentExportName()} time-lapse`, ext: 'gif', data });
    toast(`Time-lapse saved to ${path}`, DONE_MS);
  } catch (err) {
    toast(`Couldn't save the time-lapse: ${err.message}`, DONE_MS);
  }
}

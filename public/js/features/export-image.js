// Exporting pictures: the sized picture, the frames of an animation, the
// encoders behind each format, the request that stores the file in the
// Exports folder, each layer as a PNG, and printing.
import { state } from '../state.js';
import { newCanvas } from '../core/canvas.js';
import { cv, layerPicture } from '../core/document.js';
import { flatten } from '../core/render.js';
import { postJSON } from '../core/api.js';
import { toast } from '../core/toast.js';
import { escapeHTML } from '../core/colour.js';
import { encodeGIF } from './gif.js';
import { nameFieldText } from './workflow.js';
import { exportName, layerFileName, scaledSize, gifDelay, animPlan, gifDataURL } from './export-rules.js';

const EXPORT_ROUTE = '/api/export-png';
const PAINT_WAIT = 30;          // ms so that a message is painted before encoding blocks the page
const PRINT_WAIT = 200;         // ms after the picture loads before printing
const BUSY_MS = 10000;
const FAIL_MS = 5000;
const NO_FRAMES = 'No frames: add some layers first';

// The media type of each format id.
const MIME = { png: 'image/png', jpg: 'image/jpeg', webp: 'image/webp' };

let webpChecked = null; // whether the canvas encodes WebP, tested once

// Waits ms milliseconds.
export function pause(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// Whether this engine's canvas writes WebP (some give PNG for image/webp).
export function canvasEncodesWebP() {
  if (webpChecked === null) {
    webpChecked = newCanvas(1, 1).toDataURL('image/webp').startsWith('data:image/webp');
  }
  return webpChecked;
}

// The name the exports of the open document use.
export function currentExportName() {
  return exportName(nameFieldText());
}

// A w x h canvas of the flattened picture at scale s: smoothed only when
// shrinking (enlargements keep hard pixel edges); on white when white is set.
export function sizedPicture(s, white = false) {
  const doc = state.doc;
  const { width, height } = scaledSize(doc.width, doc.height, s);
  const c = newCanvas(width, height, { willReadFrequently: true });
  const ctx = c.getContext('2d');
  ctx.imageSmoothingEnabled = s < 1;
  if (white) {
    ctx.fillStyle = '#fff';
    ctx.fillRect(0, 0, width, height);
  }
  ctx.drawImage(flatten(), 0, 0, width, height);
  return c;
}

// Draws a layer's raster scaled onto a whole canvas at its opacity and, when
// asked, its blend mode.
function drawLayer(ctx, layer, width, height, withBlend) {
  ctx.globalAlpha = layer.opacity ?? 1;
  ctx.globalCompositeOperation = 'source-over';
  if (withBlend && layer.blend) ctx.globalCompositeOperation = layer.blend;
  ctx.drawImage(layerPicture(layer), 0, 0, width, height);
  ctx.globalAlpha = 1;
  ctx.globalCompositeOperation = 'source-over';
}

// The frame canvases of an animated export at scale s, bottom layer first:
// each frame layer over the background (when there is one). all takes
// hidden layers too; bg makes the pool's bottom layer the background.
export function animFrames(s, { all = false, bg = true } = {}) {
  const doc = state.doc;
  if (!doc) return [];
  const plan = animPlan(doc.layers, { all, bg });
  const { width, height } = scaledSize(doc.width, doc.height, s);
  return plan.frames.map((index) => {
    const c = newCanvas(width, height, { willReadFrequently: true });
    const ctx = c.getContext('2d');
    ctx.imageSmoothingEnabled = s < 1;
    if (plan.background !== null) drawLayer(ctx, doc.layers[plan.background], width, height, false);
    drawLayer(ctx, doc.layers[index], width, height, true);
    return c;
  });
}

// RGBA pixels of a canvas as the GIF encoder takes them.
function pixelsOf(c) {
  return c.getContext('2d', { willReadFrequently: true }).getImageData(0, 0, c.width, c.height);
}

// The GIF data URL of frame canvases, after a pause that lets the message show.
export async function gifOf(canvases, delay) {
  await pause(PAINT_WAIT);
  return gifDataURL(encodeGIF(canvases.map(pixelsOf), { delay }));
}

// The request body of a picture: a WebP the canvas cannot make goes as a PNG
// with its quality, and the host encodes it.
function pictureBody(name, format, canvas, quality) {
  if (format === 'webp' && !canvasEncodesWebP()) {
    return { name, ext: 'webp', data: canvas.toDataURL('image/png'), quality };
  }
  return { name, ext: format, data: canvas.toDataURL(MIME[format], quality) };
}

// Stores an encoded file in the Exports folder; resolves to the written path.
export async function sendExport(body) {
  const res = await postJSON(EXPORT_ROUTE, body);
  return res && res.path;
}

// Exports the open document as the dialog chose: {name, format (png, jpg,
// webp, gif, agif), scale, quality (0..1), fps, all, bg}. Says how it went.
export async function exportPicture({ name, format, scale = 1, quality = 0.92, fps, all = false, bg = true }) {
  const fileName = exportName(name);
  toast('Exporting…', BUSY_MS);
  try {
    let body;
    if (format === 'gif' || format === 'agif') {
      const frames = format === 'gif' ? [sizedPicture(scale)] : animFrames(scale, { all, bg });
      if (!frames.length) throw new Error(NO_FRAMES);
      body = { name: fileName, ext: 'gif', data: await gifOf(frames, gifDelay(fps)) };
    } else {
      body = pictureBody(fileName, format, sizedPicture(scale, format === 'jpg'), quality);
    }
    const path = await sendExport(body);
    toast(`Exported to ${path}`, FAIL_MS);
  } catch (err) {
    toast(`Export failed: ${err.message}`, FAIL_MS);
  }
}

// File ▸ Export each layer as PNG: every layer's own pixels at document
// size, bottom first, hidden ones too; the first failure stops the loop.
export async function exportLayers() {
  const doc = state.doc;
  if (!doc) return;
  const name = currentExportName();
  try {
    for (let i = 0; i < doc.layers.length; i++) {
      const layer = doc.layers[i];
      await sendExport({ name: layerFileName(name, i, layer.name), ext: 'png', data: cv(layer).toDataURL('image/png') });
    }
    toast(`Exported ${doc.layers.length} layers into the Exports folder`, 4000);
  } catch (err) {
    toast(`Export failed: ${err.message}`, FAIL_MS);
  }
}

// File ▸ Print…: the flattened picture in a new window, fitted to one page.
export function printArt() {
  const doc = state.doc;
  if (!doc) return;
  const win = globalThis.open('', '_blank');
  if (!win) {
    toast('Allow pop-ups to print');
    return;
  }
  const src = flatten().toDataURL('image/png');
  win.document.write(`<!doctype html><title>${escapeHTML(doc.name)}</title>`
    + '<style>body{margin:0}img{max-width:100%;max-height:100vh;display:block;margin:auto}</style>'
    + `<img src="${src}" onload="setTimeout(function(){window.print()},${PRINT_WAIT})">`);
  win.document.close();
}

// Project files: writing the open document as the project text, building a
// document from a read project, and making a new document.
import { state, anim } from '../state.js';
import { emit } from './signals.js';
import { newCanvas, decodeImage } from './canvas.js';
import { makeLayer, cv, heldPicture, resetDocument, setSaveState } from './document.js';
import { flatten, compositePictures } from './render.js';
import { encodePNG, canEncodePNG, timeSlicer } from './png-encode.js';
import { keptFor, keepFor, canvasVersion } from './layer-png.js';
import { encodeInWorker, decodeInWorker } from './png-worker-client.js';
export { readProjectFile } from './project-reader.js';
import { enterStudio } from './studio.js';
import { projectText, projectParts, thumbSize, checkProject, layerProps, clampActive, animFromFile, LAYER_UNREADABLE } from './project-format.js';

// The JPEG thumbnail of the flattened picture on white, longer side at most 360.
export function thumbnailURL() {
  const doc = state.doc;
  const flat = flatten();
  const size = thumbSize(doc.width, doc.height);
  const t = newCanvas(size.w, size.h);
  const ctx = t.getContext('2d');
  ctx.fillStyle = '#ffffff';
  ctx.fillRect(0, 0, size.w, size.h);
  ctx.imageSmoothingQuality = 'high';
  ctx.drawImage(flat, 0, 0, size.w, size.h);
  return t.toDataURL('image/jpeg', 0.8);
}

// The project text of the open document: compact JSON, "thumb" first.
export function serialize() {
  const doc = state.doc;
  return projectText({
    thumb: thumbnailURL(),
    width: doc.width,
    height: doc.height,
    active: doc.active,
    anim: { onion: anim.onion, fps: anim.fps },
    layers: doc.layers.map((l) => ({ ...l, png: cv(l).toDataURL('image/png') })),
  });
}

// A data URL of encoded bytes or a Blob; the browser writes the base64 off the script.
function bytesURL(bytes, type) {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result);
    reader.onerror = () => reject(reader.error || new Error('the picture could not be stored'));
    reader.readAsDataURL(bytes instanceof Blob ? bytes : new Blob([bytes], { type }));
  });
}

const TEXT_SLICE = 1 << 19; // characters copied into a Blob per step

// The page's share of a save (reading a layer's rows in bands, storing its
// text) runs in slices of about a frame: with slices of 25 ms, one slice
// followed by the next worker's answer held the page for over 50 ms.
const SAVE_SLICE_MS = 16;

// A Blob of a long text, copied a slice at a time with pauses between, so a
// layer's data URL never holds the page while it is stored.
async function textBlob(text, pause) {
  const parts = [];
  for (let i = 0; i < text.length; i += TEXT_SLICE) {
    parts.push(new Blob([text.slice(i, i + TEXT_SLICE)]));
    await pause();
  }
  return new Blob(parts);
}

const THUMB_BAND = 8; // thumbnail rows drawn per step

// Shrinks a layer into a thumbnail-sized canvas one band of rows at a time
// (each band from the fractional source rows it covers, so bands meet
// without seams), giving the thread back between bands.
async function shrinkLayer(src, w, h, size, pause) {
  const c = newCanvas(size.w, size.h);
  const ctx = c.getContext('2d');
  ctx.imageSmoothingQuality = 'high';
  const k = h / size.h;
  for (let dy = 0; dy < size.h; dy += THUMB_BAND) {
    const dh = Math.min(THUMB_BAND, size.h - dy);
    ctx.drawImage(src, 0, dy * k, w, dh * k, 0, dy, size.w, dh);
    await pause();
  }
  return c;
}

// Whether the engine's own asynchronous PNG encoder (toBlob) keeps the page
// responsive: Chromium encodes off the page's thread (an A4 layer in about
// 0.1 s, the thread held under 60 ms), while other engines may encode in one
// piece on it, where the sliced encoder is the safe choice.
export function asyncCanvasEncoder() {
  return !!globalThis.navigator?.userAgentData && typeof HTMLCanvasElement !== 'undefined'
    && typeof HTMLCanvasElement.prototype.toBlob === 'function';
}

// A layer canvas's PNG as a Blob of its data URL text (for a picture read
// from a file, the PNG it was read from), made in the picture worker (by
// the engine's encoder where it encodes asynchronously, else by
// the script encoder there); where no worker can do it, on the page: by the
// engine's asynchronous encoder, else by the sliced encoder. With `thumb`
// ({w, h}) the worker also shrinks the layer to that size, given to
// `also.small`.
async function encodeLayer(c, pause, thumb = null, also = {}) {
  const file = keptFor(c, 'file');
  if (file) return textBlob(await bytesURL(file), pause);
  const canvasEncoder = asyncCanvasEncoder();
  const done = await encodeInWorker(c, pause, { script: !canvasEncoder, small: thumb }).catch(() => null);
  if (done) {
    if (done.small) also.small = done.small;
    return done.blob;
  }
  let png;
  if (canvasEncoder) {
    png = await new Promise((resolve, reject) => {
      c.toBlob((b) => (b ? resolve(b) : reject(new Error('the layer could not be encoded'))), 'image/png');
    });
  } else {
    const { width, height } = c;
    const ctx = c.getContext('2d');
    png = await encodePNG(width, height, (y, rows) => ctx.getImageData(0, y, width, rows).data, { pause });
  }
  return textBlob(await bytesURL(png, 'image/png'), pause);
}

// A layer canvas's PNG data URL as a Blob of its text: the kept one while
// its pixels have not changed since, else encoded now and kept (not while a
// press writes into a layer directly, as its pixels are then not yet recorded).
// With `thumb` ({w, h}) the layer's shrunk copy of that size is kept too
// where the encoding made it.
export function layerPNG(c, pause = timeSlicer(SAVE_SLICE_MS), thumb = null) {
  return keptOrMade(c, 'png', (also) => encodeLayer(c, pause, thumb, also));
}

// The value kept under `key` for a canvas at its version, or made now by
// `make(also)` and kept when the canvas did not change meanwhile, with what
// make put in `also` kept under its keys.
async function keptOrMade(c, key, make) {
  const hit = keptFor(c, key);
  if (hit) return hit;
  const version = canvasVersion(c);
  const steady = !state.busyStroke;
  const also = {};
  const value = await make(also);
  if (steady && !state.busyStroke && canvasVersion(c) === version) {
    keepFor(c, key, version, value);
    for (const [k, v] of Object.entries(also)) keepFor(c, k, version, v);
  }
  return value;
}

// The project file of the open document as a Blob, made in slices that
// give the page's thread back often: each layer's PNG and shrunk copy come
// from those kept for it (layers unchanged since the last save) or are
// encoded without holding the thread, and its share of the thumbnail is
// drawn in bands. The file's text is never joined into one string: the
// Blob is made of the kept pieces. The layers and their settings are taken
// when it starts; a change made meanwhile keeps the document dirty (see
// saveDoc). `progress(done, total)` follows the layers.
export async function serializeBlob(pause = timeSlicer(SAVE_SLICE_MS), progress = null) {
  if (!canEncodePNG() && !asyncCanvasEncoder()) return new Blob([serialize()]);
  const doc = state.doc;
  const { width, height } = doc;
  const layers = doc.layers.map((l) => ({ ...l }));
  // a layer still holding the picture it was read with is saved from the
  // PNG it was read from; any other from its canvas
  const canvases = doc.layers.map((l) => {
    const p = heldPicture(l);
    return p && (keptFor(p, 'png') || keptFor(p, 'file')) ? p : cv(l);
  });
  const size = thumbSize(width, height);
  const small = new Map();
  for (let i = 0; i < layers.length; i++) {
    layers[i].png = await layerPNG(canvases[i], pause, size);
    small.set(layers[i], await keptOrMade(canvases[i], 'small', () => shrinkLayer(canvases[i], width, height, size, pause)));
    if (progress) progress(i + 1, layers.length);
  }
  const t = newCanvas(size.w, size.h);
  const tctx = t.getContext('2d');
  tctx.fillStyle = '#ffffff';
  tctx.fillRect(0, 0, size.w, size.h);
  const picture = newCanvas(size.w, size.h);
  compositePictures(picture.getContext('2d'), size.w, size.h, layers, (l) => small.get(l));
  tctx.drawImage(picture, 0, 0);
  return new Blob(projectParts({
    thumb: t.toDataURL('image/jpeg', 0.8),
    width,
    height,
    active: doc.active,
    anim: { onion: anim.onion, fps: anim.fps },
    layers,
  }));
}

// The project text of the open document (see serializeBlob).
export async function serializeInSlices(pause = timeSlicer(SAVE_SLICE_MS), progress = null) {
  return (await serializeBlob(pause, progress)).text();
}

// Decodes one layer's data URL from its bytes off the page's thread (in a
// worker where the engine's encoder runs in one too, else through the
// engine's bitmap decoding); an engine without createImageBitmap, or whose
// bitmap decoding fails, decodes it as an image, which names the fault.
async function decodeLayer(url) {
  if (typeof createImageBitmap !== 'function') return decodeImage(url, LAYER_UNREADABLE);
  if (asyncCanvasEncoder()) {
    const bitmap = await (decodeInWorker(url) ?? Promise.resolve(null)).catch(() => null);
    if (bitmap) return bitmap;
  }
  try {
    const blob = await (await fetch(url)).blob();
    return await createImageBitmap(blob);
  } catch {
    return decodeImage(url, LAYER_UNREADABLE);
  }
}

// Builds the open document from a parsed project file and enters the studio.
// `name` is the shown name, `savedName` the stored name (null for a file
// from outside the projects folder). Every layer picture is decoded, all at
// once, before the open document is touched, so a file that fails leaves
// the open document as it was. `progress(done, total)` follows the layers.
export function loadDocData(data, name, savedName = null, progress = null) {
  return buildDocument(data, name, savedName, () => null, progress);
}

// Builds the open document from a file read by readProjectFile (its
// pictures already decoded), as loadDocData does.
export async function loadReadProject(read, name, savedName = null, progress = null) {
  try {
    return await buildDocument(read.data, name, savedName, read.picture, progress);
  } finally {
    read.discard();
  }
}

// The document from parsed data; `ready(png)` gives the promise of a layer
// picture made already (or null to decode its data URL here).
async function buildDocument(data, name, savedName, ready, progress) {
  const { width, height } = checkProject(data);
  const members = data.layers;
  let done = 0;
  const images = await Promise.all(members.map(async (m) => {
    const png = m && typeof m.png === 'string' && m.png ? m.png : null;
    const img = png ? await (ready(png) ?? decodeLayer(png)) : null;
    if (progress) progress(++done, members.length);
    return img;
  }));
  const doc = resetDocument(name, width, height, savedName);
  const adopted = new Set();
  members.forEach((m, i) => {
    const props = layerProps(m, i);
    const img = images[i];
    // a canvas or a decoded bitmap of the document's size made for this
    // file becomes the layer's own pixels
    const own = (img instanceof HTMLCanvasElement || isBitmap(img)) && img.width === width && img.height === height && !adopted.has(img);
    const layer = makeLayer(props.name, props, own ? img : null);
    if (own) adopted.add(img);
    else if (img) {
      cv(layer).getContext('2d').drawImage(img, 0, 0);
      if (!adopted.has(img)) img.close?.(); // a bitmap's memory goes at once
    }
    doc.layers.push(layer);
  });
  if (!doc.layers.length) doc.layers.push(makeLayer('Layer 1'));
  doc.active = clampActive(data.active, doc.layers.length);
  const a = animFromFile(data);
  if (a) {
    anim.onion = a.onion;
    anim.fps = a.fps;
  }
  enterStudio();
  state.dirty = savedName === null;
  setSaveState(savedName === null ? '• not saved yet' : '');
  if (savedName !== null) emit('project-opened', savedName);
  return doc;
}

function isBitmap(img) {
  return typeof ImageBitmap !== 'undefined' && img instanceof ImageBitmap;
}

// Makes a new document: a "Background" layer filled with the background
// colour unless it is "transparent", then an empty, active "Layer 1".
export function newDoc(name, width, height, background) {
  const doc = resetDocument(name, width, height, null);
  if (background !== 'transparent') {
    const bg = makeLayer('Background');
    const ctx = cv(bg).getContext('2d');
    ctx.fillStyle = background;
    ctx.fillRect(0, 0, width, height);
    doc.layers.push(bg);
  }
  doc.layers.push(makeLayer('Layer 1'));
  doc.active = doc.layers.length - 1;
  enterStudio();
  state.dirty = true;
  setSaveState('• not saved yet');
  return doc;
}

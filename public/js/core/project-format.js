// The project file (".brv"): one compact JSON text with "thumb" first and
// members in a fixed order (the projects list peeks at its first bytes).
// Pure: builds and reads the JSON-level record; the canvas work (thumbnail,
// PNG encoding and decoding) is in core/project.js.

import { DIM_MAX } from './workflow-rules.js';

// What a layer picture that cannot be decoded is called in the open's message.
export const LAYER_UNREADABLE = 'the layer picture could not be read';

export const NOT_A_PROJECT = "That isn't an Ombrel project";

// The refusal of a project bigger than a new canvas may be: the page could
// not draw it, and its saved copies would not decode.
export function tooBigMessage(width, height) {
  return `That project is too big: ${width} × ${height} px, and a canvas can be at most ${DIM_MAX} × ${DIM_MAX} px`;
}

// Longer side of the thumbnail in pixels (never enlarged).
export const THUMB_MAX = 360;

// Thumbnail size of a width x height document.
export function thumbSize(width, height) {
  const s = Math.min(1, THUMB_MAX / Math.max(width, height));
  return { w: Math.max(1, Math.round(width * s)), h: Math.max(1, Math.round(height * s)) };
}

// The file's members in their fixed order; each layer's "png" is left out
// (it is the last member of a layer, as "layers" is of the file).
function fileRecord(doc) {
  return {
    thumb: String(doc.thumb),
    app: 'Ombrel',
    format: 'brv',
    version: 1,
    width: doc.width | 0,
    height: doc.height | 0,
    active: doc.active | 0,
    anim: { onion: !!doc.anim.onion, fps: Number(doc.anim.fps) },
    layers: doc.layers.map((l) => ({
      name: String(l.name),
      visible: !!l.visible,
      opacity: Number(l.opacity),
      blend: String(l.blend),
      alphaLock: !!l.alphaLock,
      clip: !!l.clip,
      lock: !!l.lock,
    })),
  };
}

// The characters of a data URL of base64 bytes, which JSON keeps as they are.
const PLAIN_URL = /^[A-Za-z0-9+/=:;,.-]*$/;

// The file text in pieces, so that a large painting's layer pictures need
// not be joined into one string: an array of strings and each layer's
// "png" as given (a data URL string or a Blob of its text, which must hold
// only base64 data URL characters). Joined, the pieces are the file text.
export function projectParts(doc) {
  const file = fileRecord(doc);
  const head = JSON.stringify({ ...file, layers: [] });
  const parts = [head.slice(0, -2)]; // up to and with the "[" of "layers"
  file.layers.forEach((rec, i) => {
    const png = doc.layers[i].png;
    const text = typeof png === 'string' || png === undefined || png === null ? String(png) : null;
    parts.push(`${i ? ',' : ''}${JSON.stringify(rec).slice(0, -1)},"png":`);
    if (text !== null && !PLAIN_URL.test(text)) parts.push(JSON.stringify(text));
    else parts.push('"', text ?? png, '"');
    parts.push('}');
  });
  parts.push(']}');
  return parts;
}

// The file text, members in their fixed order, no whitespace between tokens.
// doc: {thumb, width, height, active, anim: {onion, fps}, layers: [{name,
// visible, opacity, blend, alphaLock, clip, lock, png}]}, every png a string.
export function projectText(doc) {
  return projectParts(doc).join('');
}

// A positive whole number of pixels, or 0 when the value is not one.
function pixelCount(v) {
  const n = Math.floor(Number(v));
  return Number.isFinite(n) && n > 0 ? n : 0;
}

// Checks that parsed data is a project of a size the page can hold; returns
// {width, height} or throws "That isn't an Ombrel project" or the size's
// refusal. "app", "format" and "version" are not read.
export function checkProject(data) {
  if (!data || typeof data !== 'object' || Array.isArray(data) || !('layers' in data)) {
    throw new Error(NOT_A_PROJECT);
  }
  const width = pixelCount(data.width);
  const height = pixelCount(data.height);
  if (!width || !height || !Array.isArray(data.layers)) throw new Error(NOT_A_PROJECT);
  if (width > DIM_MAX || height > DIM_MAX) throw new Error(tooBigMessage(width, height));
  return { width, height };
}

// The layer record properties of one member of "layers" (index counts from
// 0 at the bottom); members missing from older or foreign files get the
// defaults of a new layer.
export function layerProps(member, index) {
  const m = member && typeof member === 'object' ? member : {};
  const opacity = Number(m.opacity);
  return {
    name: typeof m.name === 'string' ? m.name : `Layer ${index + 1}`,
    visible: m.visible === undefined ? true : !!m.visible,
    opacity: Number.isFinite(opacity) && m.opacity !== null && m.opacity !== '' ? Math.min(1, Math.max(0, opacity)) : 1,
    blend: typeof m.blend === 'string' && m.blend ? m.blend : 'source-over',
    alphaLock: !!m.alphaLock,
    clip: !!m.clip,
    lock: m.lock === true,
  };
}

// The active index clamped to 0..count-1 (0 when absent or not a number).
export function clampActive(active, count) {
  const n = Math.floor(Number(active));
  if (!Number.isFinite(n) || n < 0) return 0;
  return Math.min(n, Math.max(0, count - 1));
}

// The animation settings a file sets ({onion, fps}), or null when the file
// has no "anim" and the settings stay as they were. "fps" 0 or absent gives 8.
export function animFromFile(data) {
  if (!data.anim || typeof data.anim !== 'object') return null;
  const fps = Number(data.anim.fps);
  return { onion: data.anim.onion === true, fps: Number.isFinite(fps) && fps > 0 ? fps : 8 };
}

// Project files: writing the open document as the project text, building a
// document from a read project, and making a new document.
import { state, anim } from '../state.js';
import { emit } from './signals.js';
import { newCanvas } from './canvas.js';
import { makeLayer, cv, resetDocument, setSaveState } from './document.js';
import { flatten } from './render.js';
import { enterStudio } from './studio.js';
import { projectText, thumbSize, checkProject, layerProps, clampActive, animFromFile } from './project-format.js';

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

// Decodes a data URL into an image; the error carries the decoder's message.
async function decodeImage(url) {
  const img = new Image();
  img.src = url;
  try {
    await img.decode();
  } catch (err) {
    throw new Error(err && err.message ? err.message : 'the layer picture could not be read');
  }
  return img;
}

// Builds the open document from a parsed project file and enters the studio.
// `name` is the shown name, `savedName` the stored name (null for a file
// from outside the projects folder). Every layer picture is decoded, one
// after another, before the open document is touched, so a file that fails
// leaves the open document as it was.
export async function loadDocData(data, name, savedName = null) {
  const { width, height } = checkProject(data);
  const members = data.layers;
  const images = [];
  for (const m of members) {
    const png = m && typeof m.png === 'string' && m.png ? m.png : null;
    images.push(png ? await decodeImage(png) : null);
  }
  const doc = resetDocument(name, width, height, savedName);
  members.forEach((m, i) => {
    const props = layerProps(m, i);
    const layer = makeLayer(props.name, props);
    if (images[i]) cv(layer).getContext('2d').drawImage(images[i], 0, 0);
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

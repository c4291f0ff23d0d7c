// The open document and its layers: layer records, their canvases (found by
// id, never replaced while the document is open), the active layer, the
// unsaved mark.
import { state, canvases } from '../state.js';
import { newCanvas } from './canvas.js';
import { emit } from './signals.js';
import { carryKept } from './layer-png.js';

// Layer canvases are read back by history after every edit.
export const LAYER_CANVAS_OPTS = { willReadFrequently: true };

// A blank layer-sized canvas that history can read back cheaply.
export function layerCanvas(w, h) {
  return newCanvas(w, h, LAYER_CANVAS_OPTS);
}

// A field-by-field copy of a layer record.
export function copyLayer(layer) {
  return { ...layer };
}

// Layers read from a file keep their decoded picture (an ImageBitmap) as
// their pixels until something asks for their canvas: a layer-sized canvas
// is a large block of fresh memory, slow to take, and most layers of an
// opened painting are only looked at. Only drawing may read a picture.
const pictures = new Map();

// Makes a layer record with the next id and blank pixels of the document's
// size under that id, or `pixels`: a canvas of that size made for it, or a
// decoded picture of that size, which stays the layer's pixels until its
// canvas is first asked for (see cv). The caller inserts the record into
// doc.layers.
export function makeLayer(name, props = {}, pixels = null) {
  const id = state.nextId;
  state.nextId += 1;
  const layer = {
    id,
    name,
    visible: true,
    opacity: 1,
    blend: 'source-over',
    alphaLock: false,
    clip: false,
    lock: false,
    ...props,
  };
  const doc = state.doc;
  if (pixels && !isCanvas(pixels)) pictures.set(id, pixels);
  else canvases.set(id, pixels ?? layerCanvas(doc ? doc.width : 1, doc ? doc.height : 1));
  return layer;
}

function isCanvas(c) {
  return typeof c.getContext === 'function';
}

// The canvas of a layer id, made from its picture when it still has one;
// undefined for an id with neither.
export function canvasById(id) {
  const c = canvases.get(id);
  if (c) return c;
  const picture = pictures.get(id);
  if (!picture) return undefined;
  const own = layerCanvas(picture.width, picture.height);
  own.getContext('2d').drawImage(picture, 0, 0);
  carryKept(picture, own);
  // Not closed: a save that started earlier may still be drawing it; the
  // memory goes with the last reference.
  pictures.delete(id);
  canvases.set(id, own);
  return own;
}

// The canvas of a layer (null for no layer); every writer and every reader
// of its pixels other than a draw takes this.
export function cv(layer) {
  return layer ? canvasById(layer.id) ?? null : null;
}

// What a draw of a layer's pixels takes: its canvas, or the picture it was
// read with while nothing asked for its canvas (null for no layer).
export function layerPicture(layer) {
  return layer ? canvases.get(layer.id) ?? pictures.get(layer.id) ?? null : null;
}

// The picture a layer was read with while it has no canvas yet, else null.
export function heldPicture(layer) {
  return (layer && pictures.get(layer.id)) ?? null;
}

// Forgets every layer's pixels (the document is dropped or replaced).
export function dropLayerPixels() {
  canvases.clear();
  pictures.clear();
}

// The active layer, or null without a document or layers.
export function active() {
  const doc = state.doc;
  return doc ? doc.layers[doc.active] ?? null : null;
}

// Starts a fresh document: empties the canvas map, sets the id counter back
// to 1 and makes the Document record with no layers.
export function resetDocument(name, width, height, savedName = null) {
  dropLayerPixels();
  state.nextId = 1;
  state.doc = { name, width, height, layers: [], active: 0, savedName };
  return state.doc;
}

// The save state last set, which the document tab may not show yet.
let saveStateText = '';

// Tells the page the save state of the open document ("• unsaved", "Saved"...).
export function setSaveState(text) {
  saveStateText = text;
  emit('save-state', text);
}

// The save state of the open document as last set.
export function saveState() {
  return saveStateText;
}

// Marks the open document as changed and says so in the document tab.
export function markDirty() {
  state.dirty = true;
  state.changeSeq += 1;
  setSaveState('• unsaved');
}

// Tells the page that the document changed or another layer became active.
export function afterChange() {
  emit('change');
}

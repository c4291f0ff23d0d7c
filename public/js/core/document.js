// The open document and its layers: layer records, their canvases (found by
// id, never replaced while the document is open), the active layer, the
// unsaved mark.
import { state, canvases } from '../state.js';
import { newCanvas } from './canvas.js';
import { emit } from './signals.js';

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

// Makes a layer record with the next id and a blank canvas of the document's
// size under that id (or `canvas`, one of that size made for it). The
// caller inserts the record into doc.layers.
export function makeLayer(name, props = {}, canvas = null) {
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
  canvases.set(layer.id, canvas ?? layerCanvas(doc ? doc.width : 1, doc ? doc.height : 1));
  return layer;
}

// The canvas of a layer (null for no layer).
export function cv(layer) {
  return layer ? canvases.get(layer.id) ?? null : null;
}

// The active layer, or null without a document or layers.
export function active() {
  const doc = state.doc;
  return doc ? doc.layers[doc.active] ?? null : null;
}

// Starts a fresh document: empties the canvas map, sets the id counter back
// to 1 and makes the Document record with no layers.
export function resetDocument(name, width, height, savedName = null) {
  canvases.clear();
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

// Paste, New from clipboard, the page's paste event and File ▸ Open as a new
// layer: a picture arriving becomes a new layer and the Transform tool is
// chosen so that it can be placed at once.
import { state } from '../state.js';
import { toast } from '../core/toast.js';
import { fileBase } from '../core/workflow-rules.js';
import { decodeImage } from '../core/canvas.js';
import { pasteImageAsLayer } from '../features/picture-layer.js';
import { loadFile } from './open-file.js';
import { keysForStudio } from './studio-focus.js';
import { setTool } from './tools-panel.js';

export const NOTHING_TO_PASTE = 'Nothing to paste';
export const NO_PICTURE = "There's no picture on the clipboard";

// Adds a picture as a layer and lifts it into a transform box.
export function addPictureLayer(img, name = 'Pasted', pos = null) {
  if (!pasteImageAsLayer(img, name, pos)) return;
  setTool('operation', true);
}

// The first picture on the system clipboard as {blob, type}, or null when it holds none.
// Throws when the clipboard cannot be read.
async function clipboardPicture() {
  const items = await globalThis.navigator.clipboard.read();
  for (const item of items) {
    const type = item.types.find((t) => t.startsWith('image/'));
    if (type) return { blob: await item.getType(type), type };
  }
  return null;
}

// Edit ▸ Paste: the system clipboard's picture (at the copied place when it
// is the size of the internal copy, else centred), or else the internal copy
// at its place; the internal copy also stands in when the clipboard cannot be read.
export async function pasteClip() {
  if (!state.doc) return;
  let img = null;
  try {
    const pic = await clipboardPicture();
    if (pic) img = await decodeImage(pic.blob);
  } catch {
    img = null; // unreadable: the internal copy stands in
  }
  if (!state.doc) return;
  const clip = state.clip;
  if (img) {
    const same = clip && clip.canvas.width === img.naturalWidth && clip.canvas.height === img.naturalHeight;
    addPictureLayer(img, 'Pasted', same ? { x: clip.x, y: clip.y } : null);
    return;
  }
  if (clip) addPictureLayer(clip.canvas, 'Pasted', { x: clip.x, y: clip.y });
  else toast(NOTHING_TO_PASTE);
}

// File ▸ New from clipboard: the clipboard's picture opened as a new document "Clipboard".
export async function newFromClipboard() {
  let pic = null;
  try {
    pic = await clipboardPicture();
  } catch (err) {
    toast("Couldn't read the clipboard: " + (err?.message || err), 4000);
    return;
  }
  if (!pic) {
    toast(NO_PICTURE);
    return;
  }
  await loadFile(new File([pic.blob], 'Clipboard.png', { type: pic.type }));
}

// File ▸ Open as a new layer…: a picked picture file as a layer named after the file.
export async function openAsLayer(file) {
  if (!file || !state.doc) return;
  try {
    const img = await decodeImage(file);
    addPictureLayer(img, fileBase(file.name));
  } catch (err) {
    toast("Couldn't open that file: " + (err?.message || err), 5000);
  }
}

// A paste into the studio (not into a text field) that carries a picture adds it as a layer.
async function onPaste(e) {
  if (!keysForStudio(e.target)) return;
  const item = [...(e.clipboardData?.items || [])].find((i) => i.type.startsWith('image/'));
  const blob = item?.getAsFile();
  if (!blob) return;
  e.preventDefault();
  try {
    addPictureLayer(await decodeImage(blob));
  } catch (err) {
    toast("Couldn't paste that picture: " + (err?.message || err), 5000);
  }
}

// Listens for the page's paste events (once).
export function bindPaste() {
  const d = globalThis.document;
  if (d.body.dataset.pasteBound) return;
  d.body.dataset.pasteBound = '1';
  d.addEventListener('paste', onPaste);
}

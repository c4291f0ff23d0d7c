// Text onto the picture: drawing a text choice onto a context, the text
// raster of the document's size, the remembered choices and adding the text
// as a new layer above the active one in one undo step.
import { state } from '../state.js';
import { makeLayer, cv } from '../core/document.js';
import { docOp } from '../core/history.js';
import { newCanvas } from '../core/canvas.js';
import { requestRender } from '../core/render.js';
import {
  TEXT_KEY, parseTextPrefs, fontCSS, horizontalLines, verticalCells, isBlankText, textLayerName, hardenAlpha,
} from './text-layout.js';

function storedText() {
  try {
    return globalThis.localStorage?.getItem(TEXT_KEY) ?? null;
  } catch {
    return null; // storage blocked: the defaults
  }
}

// The Text tool's last choices (font, size, bold, italic, vertical, aa, text),
// read once when the page loads.
export const textPrefs = parseTextPrefs(storedText());

// Remembers the dialog's values for the next time and the next page load.
export function keepTextPrefs(values) {
  Object.assign(textPrefs, parseTextPrefs(JSON.stringify(values)));
  try {
    globalThis.localStorage?.setItem(TEXT_KEY, JSON.stringify(textPrefs));
  } catch { /* storage blocked: the choices last this run */ }
}

// Draws the text of values v onto ctx in the main colour, its first line's
// top-left (or the first column's top centre when vertical) at document point p.
export function drawText(ctx, v, p) {
  ctx.save();
  ctx.font = fontCSS(v);
  ctx.fillStyle = state.color;
  ctx.textBaseline = 'top';
  ctx.textAlign = 'start';
  if (v.vertical) {
    for (const c of verticalCells(v, p, (ch) => ctx.measureText(ch).width)) ctx.fillText(c.ch, c.x, c.y);
  } else {
    for (const l of horizontalLines(v, p)) ctx.fillText(l.text, l.x, l.y);
  }
  ctx.restore();
}

// A transparent raster of the document's size with the text drawn; without
// smooth edges every pixel is then either solid or clear.
export function textCanvas(v, p) {
  const { width, height } = state.doc;
  const c = newCanvas(width, height);
  const ctx = c.getContext('2d');
  drawText(ctx, v, p);
  if (!v.aa) {
    const img = ctx.getImageData(0, 0, width, height);
    hardenAlpha(img.data);
    ctx.putImageData(img, 0, 0);
  }
  return c;
}

// Adds the text of values v at p as a layer "Text: …" directly above the
// active layer and makes it active, as one undo step; the choices are
// remembered either way. Blank text adds nothing. Returns the layer or null.
export function addText(v, p) {
  keepTextPrefs(v);
  const doc = state.doc;
  if (!doc || isBlankText(v.text)) {
    requestRender();
    return null;
  }
  const raster = textCanvas(v, p);
  let layer = null;
  docOp(false, () => {
    layer = makeLayer(textLayerName(v.text));
    cv(layer).getContext('2d').drawImage(raster, 0, 0);
    doc.layers.splice(doc.active + 1, 0, layer);
    doc.active += 1;
  });
  return layer;
}

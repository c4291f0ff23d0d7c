// Rasterising the assistant's SVG drawings safely: no scripts, no event
// attributes, no outside references; sized to the canvas (document pixels).
import { state } from '../state.js';

const SVG_NS = 'http://www.w3.org/2000/svg';
export const SVG_MAX_CHARS = 400000;

// Elements that are removed wherever they are.
const DROPPED = new Set(['script', 'foreignobject', 'image', 'iframe', 'a']);

// The local name of an element in lower case.
function nameOf(el) {
  return String(el.localName || el.nodeName || '').toLowerCase();
}

// The href of a use element (plain or xlink), or ''.
function hrefOf(el) {
  for (const attr of Array.from(el.attributes)) {
    if (attr.name.toLowerCase().endsWith('href')) return attr.value;
  }
  return '';
}

// Parses and cleans an SVG text for a w x h canvas; returns the SVG text to
// load. Throws "SVG too big" or "SVG didn't parse".
export function cleanSvg(svgText, w, h) {
  const text = String(svgText ?? '');
  if (text.length > SVG_MAX_CHARS) throw new Error('SVG too big');
  const xml = new DOMParser().parseFromString(text, 'image/svg+xml');
  const root = xml.documentElement;
  if (!root || nameOf(root) !== 'svg' || xml.getElementsByTagName('parsererror').length) {
    throw new Error("SVG didn't parse");
  }
  for (const el of Array.from(root.getElementsByTagName('*'))) {
    const n = nameOf(el);
    if (DROPPED.has(n) || (n === 'use' && hrefOf(el).startsWith('http'))) el.remove();
  }
  for (const el of [root, ...Array.from(root.getElementsByTagName('*'))]) {
    for (const attr of Array.from(el.attributes)) {
      const an = attr.name.toLowerCase();
      if (an.startsWith('on') || (an.endsWith('href') && !attr.value.startsWith('#'))) {
        el.removeAttributeNode(attr);
      }
    }
  }
  if (!root.hasAttribute('viewBox')) root.setAttribute('viewBox', `0 0 ${w} ${h}`);
  root.setAttribute('width', String(w));
  root.setAttribute('height', String(h));
  const out = new XMLSerializer().serializeToString(root);
  // Without a namespace the root and its children are plain XML; declaring
  // the SVG namespace in the text makes them SVG when the picture loads.
  return root.namespaceURI === SVG_NS ? out : out.replace(/^<svg\b/, `<svg xmlns="${SVG_NS}"`);
}

// Cleans an SVG text and decodes it into a picture of the document's size.
// Rejects with the reason when it is too big, does not parse or does not decode.
export async function svgToImage(svgText) {
  const doc = state.doc;
  const clean = cleanSvg(svgText, doc.width, doc.height);
  const url = URL.createObjectURL(new Blob([clean], { type: 'image/svg+xml' }));
  try {
    const img = new Image();
    img.src = url;
    try {
      await img.decode();
    } catch (err) {
      throw new Error(err && err.message ? err.message : 'The SVG picture could not be decoded');
    }
    return img;
  } finally {
    setTimeout(() => URL.revokeObjectURL(url), 1000);
  }
}

// Canvas helpers shared by every page module.

// Every canvas the page paints with keeps its pixels in main memory, like
// the layers (which history reads back): drawing between such a canvas and
// an accelerated one is many times slower in some engines (WebKitGTK: an
// A4 copy takes a second instead of a tenth; a brush stamp 30 times longer).
export const CANVAS_OPTS = { willReadFrequently: true };

// A blank canvas of w by h pixels with its 2D context made with `opts`.
export function newCanvas(w, h, opts = CANVAS_OPTS) {
  const c = document.createElement('canvas');
  c.width = Math.max(0, Math.floor(w) || 0);
  c.height = Math.max(0, Math.floor(h) || 0);
  c.getContext('2d', opts);
  return c;
}

// A new canvas of the same size holding the same pixels as c.
export function copyCanvas(c, opts) {
  const out = newCanvas(c.width, c.height, opts);
  if (c.width > 0 && c.height > 0) out.getContext('2d').drawImage(c, 0, 0);
  return out;
}

// Decodes a picture (a file, a blob or a URL) into an image; the error
// carries the decoder's message, or `fallback` when it gives none.
export async function decodeImage(source, fallback = 'the picture could not be read') {
  const url = typeof source === 'string' ? source : URL.createObjectURL(source);
  const img = new Image();
  img.src = url;
  try {
    await img.decode();
    return img;
  } catch (err) {
    throw new Error(err?.message ? err.message : fallback);
  } finally {
    if (url !== source) URL.revokeObjectURL(url);
  }
}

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

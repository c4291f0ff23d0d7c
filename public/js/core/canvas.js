// Canvas helpers shared by every page module.

// A blank canvas of w by h pixels; pass {willReadFrequently: true} for canvases read back often.
export function newCanvas(w, h, opts) {
  const c = document.createElement('canvas');
  c.width = Math.max(0, Math.floor(w) || 0);
  c.height = Math.max(0, Math.floor(h) || 0);
  if (opts) c.getContext('2d', opts);
  return c;
}

// A new canvas of the same size holding the same pixels as c.
export function copyCanvas(c, opts) {
  const out = newCanvas(c.width, c.height, opts);
  if (c.width > 0 && c.height > 0) out.getContext('2d').drawImage(c, 0, 0);
  return out;
}

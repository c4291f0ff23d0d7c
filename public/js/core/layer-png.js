// Each layer canvas's encoded PNG (as a data URL), kept with the version of
// the canvas it was encoded from. Every recorded change of a layer's pixels
// (a history push, undo, redo, a press put back) bumps the version, so a
// save encodes again only the layers changed since the last save.
// Keyed by the canvas object: a new document makes new canvases, so nothing
// kept for the last one can be taken for the next.
const versions = new WeakMap();
const kept = new WeakMap();

// Marks a canvas's pixels as changed.
export function bumpCanvas(c) {
  if (c) versions.set(c, (versions.get(c) || 0) + 1);
}

// The version of a canvas's pixels (0 until the first change).
export function canvasVersion(c) {
  return versions.get(c) || 0;
}

// The data URL kept for a canvas when it is still of the canvas's version, else null.
export function keptPNG(c) {
  const e = kept.get(c);
  return e && e.version === canvasVersion(c) ? e.url : null;
}

// Keeps the data URL encoded from a canvas at `version`; one encoded from
// pixels that changed meanwhile is dropped by the version check on reading.
export function keepPNG(c, version, url) {
  kept.set(c, { version, url });
}

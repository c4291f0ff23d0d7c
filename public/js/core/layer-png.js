// Each layer canvas's (or read picture's) encoded PNG (as a data URL), kept
// with the version of the canvas it was encoded from. Every recorded change of a layer's pixels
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

// What was kept under `key` ("png": the data URL, "small": the shrunk copy
// for the thumbnail, "file": a read picture's PNG bytes as a Blob) for a
// canvas while it is still of the canvas's version, else null.
export function keptFor(c, key) {
  const e = kept.get(c);
  return e && e.version === canvasVersion(c) ? e[key] ?? null : null;
}

// Keeps a value made from a canvas at `version`; one made from pixels that
// changed meanwhile is dropped by the version check on reading.
export function keepFor(c, key, version, value) {
  let e = kept.get(c);
  if (!e || e.version !== version) kept.set(c, (e = { version }));
  e[key] = value;
}

// Hands what is kept for one holder of a layer's pixels to another holding
// the same pixels (a layer's picture to the canvas made from it).
export function carryKept(from, to) {
  const e = kept.get(from);
  if (e && e.version === canvasVersion(from)) kept.set(to, { ...e, version: canvasVersion(to) });
}

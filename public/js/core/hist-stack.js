// The undo and redo stacks as plain data: pushing with the step limit,
// moving entries between the stacks, and what the entries cost in memory.
// Pure: knows nothing of canvases; applying an entry is the caller's job.

import { tilesBytes } from './tiles.js';

// Rough bytes of one layer record in a snapshot.
const LAYER_RECORD_BYTES = 200;

const GIB = 2 ** 30;

// The history's byte budget: 1 GiB, or a quarter of the device memory the
// page reports (in GiB) when that is smaller. Unknown memory gives 1 GiB.
export function historyBudget(deviceMemoryGiB) {
  const dm = Number(deviceMemoryGiB);
  return dm > 0 ? Math.min(GIB, Math.floor((dm * GIB) / 4)) : GIB;
}

// Appends an entry, empties redo, then drops the oldest entries while more
// than `max` remain or while they hold more than `maxBytes` together. The
// newest entry always stays, so the last edit can be taken back even when it
// alone is over the budget. Returns the entries dropped from the bottom of undo.
export function pushEntry(hist, entry, max, maxBytes = Infinity) {
  hist.undo.push(entry);
  hist.redo.length = 0;
  const limit = Math.max(1, Math.floor(max) || 1);
  let drop = Math.max(0, hist.undo.length - limit);
  if (Number.isFinite(maxBytes)) {
    let total = 0;
    for (let i = drop; i < hist.undo.length; i++) total += bytesOf(hist.undo[i]);
    while (total > maxBytes && drop < hist.undo.length - 1) total -= bytesOf(hist.undo[drop++]);
  }
  return drop ? hist.undo.splice(0, drop) : [];
}

// An entry's stored byte count, estimated when it has none.
function bytesOf(entry) {
  return entry.bytes ?? entryBytes(entry);
}

// Takes the newest undo entry, applies it backwards and moves it to redo.
// Returns the entry, or null when there was none.
export function stepBack(hist, apply) {
  const entry = hist.undo.pop();
  if (!entry) return null;
  try {
    apply(entry, 'undo');
  } catch (err) {
    hist.undo.push(entry); // nothing applied: the entry stays for another try
    throw err;
  }
  hist.redo.push(entry);
  return entry;
}

// Takes the newest redo entry, applies it forwards and moves it back to undo.
export function stepForward(hist, apply) {
  const entry = hist.redo.pop();
  if (!entry) return null;
  try {
    apply(entry, 'redo');
  } catch (err) {
    hist.redo.push(entry);
    throw err;
  }
  hist.undo.push(entry);
  return entry;
}

// Empties both stacks.
export function clearStacks(hist) {
  hist.undo.length = 0;
  hist.redo.length = 0;
}

// Bytes held by a snapshot's pixel map (anything with width and height).
function snapshotBytes(snap) {
  if (!snap) return 0;
  let n = (snap.layers ? snap.layers.length : 0) * LAYER_RECORD_BYTES;
  if (snap.pixels) for (const c of snap.pixels.values()) n += c.width * c.height * 4;
  if (snap.patches) {
    // a tile still to be read (data undefined) is counted at its full size
    for (const p of snap.patches.values()) {
      for (const t of p.tiles) n += (t.data === undefined ? t.w * t.h * 4 : t.data?.byteLength ?? 0) + 48;
    }
  }
  return n;
}

// Estimated bytes an entry keeps alive: the pixel data it holds plus records.
export function entryBytes(entry) {
  if (entry.t === 'doc') return snapshotBytes(entry.before) + snapshotBytes(entry.after);
  let n = 64;
  if (entry.tiles) n += tilesBytes(entry.tiles);
  for (const side of ['before', 'after']) {
    const s = entry.whole ? entry.whole[side] : entry[side];
    if (s && s.width) n += s.width * s.height * 4; // a whole copy kept
  }
  return n;
}

// Total estimated bytes of both stacks (uses each entry's stored `bytes`
// when present, else estimates it).
export function stackBytes(hist) {
  let n = 0;
  for (const e of hist.undo) n += bytesOf(e);
  for (const e of hist.redo) n += bytesOf(e);
  return n;
}

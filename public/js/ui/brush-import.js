// Reading a brush list file: pure rules, no page needed.
import { soundBrush } from '../paint/brush-check.js';

// A new preset id: "b" and six random base-36 characters.
export function randomBrushId(rand = Math.random) {
  let id = 'b';
  for (let i = 0; i < 6; i += 1) id += Math.floor(rand() * 36).toString(36);
  return id;
}

// The presets to append from a brush file's text and the count of elements
// skipped: each element is made sound (completed from a new brush, values
// checked against their ranges; an unknown tip or a value that cannot be made
// valid skips it) and given a new id not taken yet. Throws "not a brush list"
// when the text is not a JSON list (a JSON syntax error throws its own message).
export function brushesFromText(text, taken = new Set(), rand = Math.random) {
  const list = JSON.parse(text);
  if (!Array.isArray(list)) throw new Error('not a brush list');
  const ids = new Set(taken);
  const brushes = [];
  let skipped = 0;
  for (const entry of list) {
    const b = soundBrush(entry);
    if (!b) { skipped += 1; continue; }
    let id = randomBrushId(rand);
    while (ids.has(id)) id = randomBrushId(rand);
    ids.add(id);
    brushes.push({ ...b, id });
  }
  return { brushes, skipped };
}

// The message after an import: how many brushes came in and how many were skipped.
export function importMessage(imported, skipped) {
  return `Imported ${imported} brushes` + (skipped ? `, skipped ${skipped}` : '');
}

// The text of "Ombrel brushes.json": the preset list indented by two spaces.
export function brushesFileText(list) {
  return JSON.stringify(list, null, 2);
}

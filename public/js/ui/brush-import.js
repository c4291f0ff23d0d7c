// Reading a brush list file: pure rules, no page needed.
import { soundBrush, freshBrushId } from '../paint/brush-check.js';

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
    const id = freshBrushId(ids, rand);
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

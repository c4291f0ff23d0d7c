// Reading a brush list file: pure rules, no page needed.

// A new preset id: "b" and six random base-36 characters.
export function randomBrushId(rand = Math.random) {
  let id = 'b';
  for (let i = 0; i < 6; i += 1) id += Math.floor(rand() * 36).toString(36);
  return id;
}

// The presets to append from a brush file's text: every element with a name
// and a tip, each given a new id not taken yet. Throws "not a brush list"
// when the text is not a JSON list (a JSON syntax error throws its own message).
export function brushesFromText(text, taken = new Set(), rand = Math.random) {
  const list = JSON.parse(text);
  if (!Array.isArray(list)) throw new Error('not a brush list');
  const ids = new Set(taken);
  const out = [];
  for (const b of list) {
    if (!b || typeof b !== 'object' || !b.name || !b.tip) continue;
    let id = randomBrushId(rand);
    while (ids.has(id)) id = randomBrushId(rand);
    ids.add(id);
    out.push({ ...b, id });
  }
  return out;
}

// The text of "Ombrel brushes.json": the preset list indented by two spaces.
export function brushesFileText(list) {
  return JSON.stringify(list, null, 2);
}

// The Brush panel's list without the page: search, grouping, the collapsed
// set as stored, the preview stroke's points and new preset ids.

export const COLLAPSED_KEY = 'ombrel.collapsed';

// Groups of the presets whose names hold the search text (trimmed, any case),
// in order of first appearance: [{name, items, open}]. Every group with
// matches is open while a search text is given.
export function groupBrushes(brushes, search, collapsed) {
  const q = String(search ?? '').trim().toLowerCase();
  const groups = new Map();
  for (const b of brushes) {
    if (q && !String(b.name).toLowerCase().includes(q)) continue;
    const g = b.group || 'Custom';
    if (!groups.has(g)) groups.set(g, []);
    groups.get(g).push(b);
  }
  return [...groups].map(([name, items]) => ({ name, items, open: q !== '' || !collapsed.has(name) }));
}

// The collapsed group names as stored; an empty set when missing or unreadable.
export function readCollapsed(store) {
  try {
    const v = JSON.parse(store.getItem(COLLAPSED_KEY));
    return new Set(Array.isArray(v) ? v.filter((n) => typeof n === 'string') : []);
  } catch {
    return new Set();
  }
}

// Stores the collapsed group names; false when storage refused.
export function writeCollapsed(store, set) {
  try {
    store.setItem(COLLAPSED_KEY, JSON.stringify([...set]));
    return true;
  } catch {
    return false;
  }
}

// The 81 points of the preview's S-shaped stroke on a canvas of w x h for a size.
export function previewPoints(w, h, size) {
  const pts = [];
  for (let i = 0; i <= 80; i++) {
    const t = i / 80;
    pts.push({
      x: 30 + t * (w - 60),
      y: h / 2 + Math.sin(2 * Math.PI * t) * (h / 2 - size / 2 - 6),
      pr: 0.9 * Math.sin(Math.PI * t) + 0.1,
    });
  }
  return pts;
}

// The id of a new preset made at a time (ms): "b" and the time in base 36.
export function newBrushId(now) {
  return 'b' + Math.floor(now).toString(36);
}

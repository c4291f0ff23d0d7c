// Palettes as stored: the built-in list, reading the three storage keys with
// their fallbacks, and writing them. Works on any {getItem, setItem} store.

export const PALETTES_KEY = 'ombrel.palettes';
export const PAL_INDEX_KEY = 'ombrel.palIndex';
export const PAL_LOCK_KEY = 'ombrel.palLock';
export const PAL_NAME_MAX = 40;

export const BUILTIN_PALETTES = Object.freeze([
  { name: 'Basics', colors: ['#000000', '#3b3b3b', '#7a7a7a', '#c4c4c4', '#ffffff', '#5a2d0c', '#a0522d', '#e8641c', '#f2a33a', '#ffd23f', '#c8e66b', '#4caf50', '#1b7f5c', '#3fc1c9', '#1e86e0', '#2d3a8c', '#7b4fd6', '#c04fd6', '#ff6fa5', '#e0302f'] },
  { name: 'Skin tones', colors: ['#ffe3c8', '#f8d0b0', '#f1c3a0', '#e0ac8a', '#c68863', '#a8704c', '#8d5a3b', '#6b4226', '#4a2c1a', '#ffd6cc', '#e8a598', '#b9746a'] },
  { name: 'Sunset', colors: ['#2b1a4a', '#5b2a6e', '#9c3d7a', '#e0567a', '#ff7e5f', '#ffa65c', '#ffd27f', '#fff1c1'] },
]);

const COLOUR = /^#[0-9a-fA-F]{6}$/;

// A fresh copy of the built-in palettes.
export function builtinPalettes() {
  return BUILTIN_PALETTES.map((p) => ({ name: p.name, colors: [...p.colors] }));
}

// A stored palette list made safe: records with a text name and only valid colours.
function cleanList(value) {
  if (!Array.isArray(value)) return [];
  return value
    .filter((p) => p && typeof p === 'object')
    .map((p) => ({
      name: typeof p.name === 'string' ? p.name : String(p.name ?? 'Palette'),
      colors: Array.isArray(p.colors) ? p.colors.filter((c) => typeof c === 'string' && COLOUR.test(c)).map((c) => c.toLowerCase()) : [],
    }));
}

// Reads one key; null when storage refuses.
function read(store, key) {
  try {
    return store ? store.getItem(key) : null;
  } catch {
    return null;
  }
}

// Reads {palettes, palIndex, locked}: the built-in palettes when the stored
// list is missing, unreadable or empty; index 0 when not a number, never past the end.
export function loadPalettes(store) {
  let palettes = [];
  try {
    palettes = cleanList(JSON.parse(read(store, PALETTES_KEY)));
  } catch {
    palettes = [];
  }
  if (!palettes.length) palettes = builtinPalettes();
  const n = Math.floor(Number(read(store, PAL_INDEX_KEY)));
  const palIndex = Number.isFinite(n) ? Math.max(0, Math.min(palettes.length - 1, n)) : 0;
  return { palettes, palIndex, locked: read(store, PAL_LOCK_KEY) === '1' };
}

// Writes all three keys; false when storage refused.
export function storePalettes(store, { palettes, palIndex, locked }) {
  try {
    store.setItem(PALETTES_KEY, JSON.stringify(palettes));
    store.setItem(PAL_INDEX_KEY, String(palIndex));
    store.setItem(PAL_LOCK_KEY, locked ? '1' : '0');
    return true;
  } catch {
    return false;
  }
}

// A palette name as given: trimmed and cut to 40 characters; null when blank.
export function paletteName(text) {
  const t = String(text ?? '').trim();
  return t ? t.slice(0, PAL_NAME_MAX) : null;
}

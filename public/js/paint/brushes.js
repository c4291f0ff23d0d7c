// Brush presets: the built-in list, group tag colours, the dot pen's fixed
// preset, and reading / upgrading / writing the stored list. No DOM: storage
// is anything with getItem and setItem (the page passes localStorage).
import { soundBrush, isSound, freshBrushId } from './brush-check.js';

export const BRUSHES_KEY = 'ombrel.brushes';
export const BRUSH_VER_KEY = 'ombrel.brushVer';
export const BRUSH_VERSION = 2;

function b(id, group, name, tip, hardness, spacing, flow, pSize, pOp, other, size) {
  return { id, group, name, tip, hardness, spacing, flow, pSize, pOp, ...other, size };
}

const V4R = { variants: 4, rotate: true };

// The built-in presets in list order, without the per-preset opacity, stab and aa.
export const BUILTIN_BRUSHES = Object.freeze([
  b('pen', 'Pens', 'Pen', 'round', 0.95, 0.08, 1, true, false, {}, 8),
  b('ink', 'Pens', 'Inking pen', 'round', 1, 0.05, 1, true, false, { taper: true }, 6),
  b('fine', 'Pens', 'Fine liner', 'round', 1, 0.06, 1, false, false, {}, 3),
  b('pencil', 'Pencils', 'Pencil', 'grain', 0.75, 0.12, 0.8, true, true, V4R, 5),
  b('sketch', 'Pencils', 'Sketch pencil', 'grain', 0.5, 0.1, 0.45, true, true, V4R, 9),
  b('chalk', 'Pencils', 'Chalk', 'grain', 0.5, 0.15, 0.9, true, false, { ...V4R, scatter: 0.15 }, 24),
  b('water', 'Watercolour', 'Watercolour', 'wet', 0.3, 0.1, 0.22, true, true, { rotate: true }, 40),
  b('wash', 'Watercolour', 'Wet wash', 'wet', 0.2, 0.12, 0.1, true, true, { rotate: true }, 90),
  b('marker', 'Markers', 'Chisel marker', 'chisel', 0.9, 0.06, 0.9, false, false, {}, 18),
  b('brushpen', 'Markers', 'Brush pen', 'round', 0.8, 0.05, 1, true, false, { taper: true }, 14),
  b('oil', 'Paint', 'Oil paint', 'grain', 0.85, 0.06, 1, true, false, V4R, 30),
  b('flat', 'Paint', 'Flat brush', 'chisel', 0.7, 0.05, 0.7, true, true, {}, 36),
  b('air', 'Airbrush', 'Soft airbrush', 'round', 0, 0.08, 0.12, false, true, {}, 70),
  b('airhard', 'Airbrush', 'Firm airbrush', 'round', 0.6, 0.08, 0.2, false, true, {}, 40),
  b('splatter', 'Texture', 'Splatter', 'splatter', 1, 0.9, 1, false, false, { variants: 6, rotate: true, scatter: 0.5 }, 90),
  b('sand', 'Texture', 'Sand', 'sand', 1, 0.35, 0.8, false, false, { variants: 6, rotate: true, scatter: 0.2 }, 40),
  b('sponge', 'Texture', 'Sponge', 'sponge', 1, 0.3, 0.55, false, true, { ...V4R, scatter: 0.1 }, 60),
  b('drybrush', 'Texture', 'Dry brush', 'bristle', 1, 0.04, 0.55, true, true, { follow: true }, 40),
  b('grunge', 'Texture', 'Grunge', 'grunge', 1, 0.4, 0.7, false, true, V4R, 100),
  b('stipple', 'Texture', 'Stipple', 'stipple', 1, 0.5, 1, false, false, { variants: 6, rotate: true, scatter: 0.3 }, 40),
  b('foliage', 'Texture', 'Foliage', 'foliage', 1, 0.45, 0.9, true, false, { variants: 6, rotate: true, scatter: 0.35 }, 70),
].map(Object.freeze));

// Colour of the small tag beside each brush, by group.
export const GROUP_TAGS = Object.freeze({
  Pens: '#2b2b2b',
  Pencils: '#9a9a9a',
  Watercolour: '#3fa7e0',
  Markers: '#e8641c',
  Paint: '#b5651d',
  Airbrush: '#c9b3ff',
  Texture: '#e0c04a',
  Custom: '#4cbf3a',
});

// The tag colour of a group (#888 for groups without their own).
export function groupTag(group) {
  return Object.hasOwn(GROUP_TAGS, group) ? GROUP_TAGS[group] : '#888';
}

// The dot pen's fixed preset: hard single-pixel squares.
export const DOT_BRUSH = Object.freeze({
  id: 'dot', name: 'Dot pen', tip: 'square', hardness: 1, spacing: 0.3, flow: 1,
  pSize: false, pOp: false, aa: 'off',
});

// A fresh, editable copy of a built-in with opacity 100 and the global stab and aa.
export function freshBuiltin(builtin) {
  return { ...builtin, opacity: 100, stab: 'global', aa: 'global' };
}

// Fresh copies of every built-in, in list order.
export function builtinList() {
  return BUILTIN_BRUSHES.map(freshBuiltin);
}

// Brings a version-1 list up to version 2: old "dots" texture presets become
// their built-ins (keeping size and opacity) and missing texture built-ins
// are inserted after the last texture preset. Changes and returns `list`.
export function upgradeBrushList(list) {
  for (const builtin of BUILTIN_BRUSHES) {
    if (builtin.group !== 'Texture') continue;
    const own = list.find((p) => p && p.id === builtin.id);
    if (own) {
      if (own.tip === 'dots') {
        const { size, opacity } = own;
        Object.assign(own, builtin, { size, opacity });
      }
      continue;
    }
    let at = -1;
    list.forEach((p, i) => { if (p && p.group === 'Texture') at = i; });
    list.splice(at < 0 ? list.length : at + 1, 0, freshBuiltin(builtin));
  }
  return list;
}

// The stored presets made sound: entries that can be repaired are, the
// others are dropped, ids missing or taken twice are made anew.
// Returns {list, changed}.
function soundList(parsed) {
  const list = [];
  const ids = new Set();
  let changed = false;
  parsed.forEach((entry) => {
    const sound = soundBrush(entry);
    if (!sound) { changed = true; return; }
    if (!sound.id || ids.has(sound.id)) sound.id = freshBrushId(ids);
    ids.add(sound.id);
    if (!isSound(entry, sound)) changed = true;
    list.push(sound);
  });
  return { list, changed };
}

// The preset list from storage: the stored array (upgraded when older than
// version 2, each preset made sound or dropped), or the built-ins when
// nothing usable is stored.
export function loadBrushes(storage = globalThis.localStorage) {
  let list = null;
  let changed = false;
  try {
    const parsed = JSON.parse(storage.getItem(BRUSHES_KEY));
    if (Array.isArray(parsed) && parsed.length > 0) ({ list, changed } = soundList(parsed));
  } catch {
    list = null;
  }
  if (list && list.length > 0) {
    const ver = Number(storage.getItem(BRUSH_VER_KEY));
    if (!(ver >= BRUSH_VERSION)) {
      upgradeBrushList(list);
      storage.setItem(BRUSH_VER_KEY, String(BRUSH_VERSION));
      changed = true;
    }
    if (changed) storage.setItem(BRUSHES_KEY, JSON.stringify(list));
    return list;
  }
  storage.setItem(BRUSH_VER_KEY, String(BRUSH_VERSION));
  return builtinList();
}

// Stores the whole preset list; false when storage refused it (full, private mode).
export function saveBrushes(list, storage = globalThis.localStorage) {
  try {
    storage.setItem(BRUSHES_KEY, JSON.stringify(list));
    return true;
  } catch {
    return false;
  }
}

// Keeping brush presets sound: a preset read from a file or from storage is
// completed from a new brush's values and every field is checked against its
// range, so a bad entry can never reach the brush engine. No DOM.

// Every tip shape the engine draws.
export const KNOWN_TIPS = Object.freeze([
  'round', 'grain', 'wet', 'chisel', 'dots', 'square',
  'splatter', 'sand', 'sponge', 'bristle', 'grunge', 'stipple', 'foliage',
]);

// The values a new brush starts with: a plain round pen in the Custom group
// (the tip is the preset's own: a preset without a known tip is refused).
// The optional fields (taper, variants, rotate, scatter, follow) are checked
// only when a preset has them.
export const NEW_BRUSH = Object.freeze({
  group: 'Custom', tip: 'round', hardness: 0.95, spacing: 0.08, flow: 1,
  pSize: true, pOp: false, size: 8, opacity: 100, stab: 'global', aa: 'global',
});

// Numeric fields: [min, max, whole number].
const NUMBERS = {
  hardness: [0, 1, false],
  spacing: [0.02, 1.5, false],
  flow: [0.01, 1, false],
  scatter: [0, 1, false],
  variants: [1, 16, true],
  size: [0.5, 1000, false],
  opacity: [1, 100, false],
};
const FLAGS = ['pSize', 'pOp', 'taper', 'rotate', 'follow'];
const NAME_MAX = 40;

// A field's number: a number or numeric text; NaN for anything else.
function numberOf(v) {
  if (typeof v === 'number') return v;
  if (typeof v === 'string' && v.trim() !== '') return Number(v);
  return NaN;
}

// The sound form of one preset, completed from NEW_BRUSH and clamped to the
// ranges, or null when it cannot be made sound (no name, an unknown tip, a
// value of the wrong kind). The id is kept when it is text; the caller gives
// presets without one a fresh id.
export function soundBrush(entry) {
  if (!entry || typeof entry !== 'object' || Array.isArray(entry)) return null;
  const name = typeof entry.name === 'string' ? entry.name.trim().slice(0, NAME_MAX) : '';
  if (!name) return null;
  const out = { ...NEW_BRUSH, ...entry, name };
  if (!KNOWN_TIPS.includes(entry.tip)) return null;
  out.id = typeof entry.id === 'string' && entry.id ? entry.id : '';
  out.group = typeof out.group === 'string' && out.group.trim() ? out.group.trim() : NEW_BRUSH.group;
  for (const [key, [min, max, whole]] of Object.entries(NUMBERS)) {
    const raw = entry[key] ?? NEW_BRUSH[key];
    if (raw === undefined) { delete out[key]; continue; }
    let n = numberOf(raw);
    if (!Number.isFinite(n)) return null;
    if (whole) n = Math.round(n);
    out[key] = Math.min(max, Math.max(min, n));
  }
  for (const key of FLAGS) {
    const v = entry[key] ?? NEW_BRUSH[key];
    if (v === undefined) { delete out[key]; continue; }
    if (v !== true && v !== false && v !== 0 && v !== 1) return null;
    out[key] = !!v;
  }
  if (out.stab !== 'global') {
    const n = numberOf(out.stab);
    if (!Number.isFinite(n)) return null;
    out.stab = Math.min(20, Math.max(0, Math.round(n)));
  }
  if (!['global', 'on', 'off'].includes(out.aa)) return null;
  return out;
}

// A new preset id not in `taken`: "b" and six random base-36 characters.
export function freshBrushId(taken, rand = Math.random) {
  let id;
  do {
    id = 'b';
    for (let i = 0; i < 6; i += 1) id += Math.floor(rand() * 36).toString(36);
  } while (taken.has(id));
  return id;
}

// Whether a preset is unchanged by soundBrush (same fields, same values).
export function isSound(entry, sound) {
  if (!sound) return false;
  const keys = new Set([...Object.keys(entry), ...Object.keys(sound)]);
  for (const k of keys) if (entry[k] !== sound[k]) return false;
  return true;
}

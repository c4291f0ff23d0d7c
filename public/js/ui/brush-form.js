// The brush settings form without the page: its fields for a preset, the
// edited copy of a preset from the form's values, and the sample stroke's
// points. Size, opacity, stabilizer and anti-aliasing are edited elsewhere.
import { GROUP_TAGS } from '../paint/brushes.js';
import { KNOWN_TIPS } from '../paint/brush-check.js';

const NAME_MAX = 40;

// Tip shapes as the form offers them: [value, label].
export const TIP_CHOICES = Object.freeze([
  ['round', 'Round'], ['grain', 'Grainy (pencil, chalk)'], ['wet', 'Wet edges (watercolour)'],
  ['chisel', 'Chisel (marker)'], ['dots', 'Dots'], ['splatter', 'Splatter (texture)'],
  ['sand', 'Sand (texture)'], ['sponge', 'Sponge (texture)'], ['bristle', 'Dry bristles (texture)'],
  ['grunge', 'Grunge (texture)'], ['stipple', 'Stipple (texture)'], ['foliage', 'Leaves (texture)'],
  ['square', 'Square'],
]);

// Tips drawn from several generated variants; every other tip has one.
const MULTI_VARIANT = new Set(['grain', 'dots', 'splatter', 'sand', 'sponge', 'grunge', 'stipple', 'foliage']);
const DEFAULT_VARIANTS = 4;

// Percent fields: [min %, max %] of the record's fraction.
const PERCENTS = { hardness: [0, 100], spacing: [2, 150], flow: [1, 100], scatter: [0, 100] };
const FLAGS = ['pSize', 'pOp', 'taper', 'rotate'];

const pct = (x) => Math.round((Number(x) || 0) * 100);

// The form's fields for preset b.
export function brushFields(b) {
  const groups = Object.keys(GROUP_TAGS);
  if (b.group && !groups.includes(b.group)) groups.push(b.group);
  return [
    { id: 'name', type: 'text', label: 'Name', value: b.name },
    { id: 'group', type: 'select', label: 'Group', options: groups, value: b.group },
    { id: 'tip', type: 'select', label: 'Tip shape', options: TIP_CHOICES, value: b.tip },
    { id: 'hardness', type: 'range', label: 'Hardness %', min: 0, max: 100, value: pct(b.hardness) },
    { id: 'spacing', type: 'range', label: 'Spacing %', min: 2, max: 150, value: pct(b.spacing) },
    { id: 'flow', type: 'range', label: 'Flow (build-up) %', min: 1, max: 100, value: pct(b.flow) },
    { id: 'scatter', type: 'range', label: 'Scatter %', min: 0, max: 100, value: pct(b.scatter ?? 0) },
    { id: 'pSize', type: 'check', label: 'Pen pressure changes size', value: !!b.pSize },
    { id: 'pOp', type: 'check', label: 'Pen pressure changes opacity', value: !!b.pOp },
    { id: 'taper', type: 'check', label: 'Thin start (taper)', value: !!b.taper },
    { id: 'rotate', type: 'check', label: 'Random tip rotation', value: !!b.rotate },
  ];
}

// The edited copy of preset b from form values v: name trimmed and cut to 40
// (b's when blank), group and tip as chosen, percentages as fractions held to
// their ranges, the ticks; several variants for the textured tips (b's own,
// else 4) and one for the others; bristles always follow the stroke. Every
// other member of b stays.
export function brushFromForm(b, v) {
  const out = { ...b };
  out.name = String(v.name ?? '').trim().slice(0, NAME_MAX) || b.name;
  const group = String(v.group ?? '').trim();
  out.group = group || b.group;
  out.tip = KNOWN_TIPS.includes(v.tip) ? v.tip : b.tip;
  for (const [key, [min, max]] of Object.entries(PERCENTS)) {
    const n = Number(v[key]);
    if (Number.isFinite(n)) out[key] = Math.min(max, Math.max(min, n)) / 100;
  }
  for (const key of FLAGS) out[key] = !!v[key];
  out.variants = MULTI_VARIANT.has(out.tip) ? (b.variants ?? DEFAULT_VARIANTS) : 1;
  if (out.tip === 'bristle') out.follow = true;
  return out;
}

// The sample stroke's 81 points on its 560 x 120 canvas: one S across it,
// pressure rising to 1 in the middle and falling again.
export function samplePoints() {
  const pts = [];
  for (let i = 0; i <= 80; i++) {
    const k = i / 80;
    pts.push({ x: 30 + 500 * k, y: 60 + 30 * Math.sin(2 * Math.PI * k), pr: 0.9 * Math.sin(Math.PI * k) + 0.1 });
  }
  return pts;
}

// The sample's brush size: twice the preset's, held to 4..40 pixels.
export function sampleSize(b) {
  return Math.max(4, Math.min(40, 2 * (Number(b.size) || 0)));
}

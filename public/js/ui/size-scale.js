// The size controls' numbers: the logarithmic slider (0..1000 <-> 0.5..1000
// document pixels), the typed size, the size presets and their dots.

export const SIZE_MIN = 0.5;
export const SIZE_MAX = 1000;
export const SLIDER_MAX = 1000;

// Size presets of the Brush Size panel, in order (document pixels).
export const SIZE_PRESETS = [0.5, 0.7, 1, 1.5, 2, 3, 4, 5, 7, 10, 12, 15, 20, 25, 30, 40, 50, 70, 100, 150, 200, 300, 500, 1000];

// Rounds a size as the controls show it: one decimal below 10, whole from 10 up.
export function roundSize(s) {
  return s < 10 ? Math.round(s * 10) / 10 : Math.round(s);
}

// The size (document pixels) of a slider value 0..1000.
export function sliderToSize(v) {
  const t = Math.max(0, Math.min(SLIDER_MAX, Number(v) || 0)) / SLIDER_MAX;
  return roundSize(SIZE_MIN * Math.pow(SIZE_MAX / SIZE_MIN, t));
}

// The slider value 0..1000 that shows a size.
export function sizeToSlider(s) {
  const c = Math.max(SIZE_MIN, Math.min(SIZE_MAX, Number(s) || SIZE_MIN));
  return Math.round((SLIDER_MAX * Math.log(c / SIZE_MIN)) / Math.log(SIZE_MAX / SIZE_MIN));
}

// A size as typed or given: 1 when it is not a number or is 0, else clamped to 0.5..1000.
export function parseSize(value) {
  const n = typeof value === 'string' ? Number(value.trim()) : Number(value);
  if (!Number.isFinite(n) || n === 0) return 1;
  return Math.max(SIZE_MIN, Math.min(SIZE_MAX, n));
}

// Diameter (CSS pixels) of the dot a size preset button shows.
export function presetDot(s) {
  return Math.max(1.5, Math.min(24, 1.5 + Math.log2(s / SIZE_MIN) * 2.3));
}

// The preset equal to a size, or null.
export function presetFor(s) {
  return SIZE_PRESETS.find((p) => p === s) ?? null;
}

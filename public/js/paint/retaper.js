// Thin ends for a finished stroke: a sine-shaped pressure profile over the
// first and last t document pixels of the recorded points.

// The taper length t (document pixels) for a path of `total` length and a brush size.
export function taperLength(total, size) {
  const t = Math.min(0.3 * total, 8 * size);
  return t === 0 ? 1 : t;
}

// The recorded points again with their pressure shaped for thin ends.
export function retaperPoints(raw, size) {
  const lens = [0];
  for (let i = 1; i < raw.length; i++) {
    lens.push(lens[i - 1] + Math.hypot(raw[i].x - raw[i - 1].x, raw[i].y - raw[i - 1].y));
  }
  const total = lens[lens.length - 1] || 0;
  const t = taperLength(total, size);
  return raw.map((p, i) => {
    const f = Math.min(1, lens[i] / t, (total - lens[i]) / t);
    return { x: p.x, y: p.y, pr: p.pr * Math.max(0.02, Math.sin((f * Math.PI) / 2)) };
  });
}

// The preset used for the redraw: pressure sizes the stamps, no start taper.
export function retaperPreset(preset) {
  return { ...preset, pSize: true, taper: false };
}

// Pixel maths of the drawn tip shapes (no DOM): side, gradient stops,
// grain and the hard-edge threshold.

// Side of a tip image in pixels: the size rounded up, 4..512.
export function tipSide(size) {
  return Math.max(4, Math.min(512, Math.ceil(size)));
}

// Alpha stops [offset 0..1 of the radius, alpha 0..1] of the radial tips.
export function radialStops(tip, hardness, aa) {
  if (tip === 'wet') return [[0, 0.45], [0.75, 0.6], [0.9, 1], [1, 0]];
  const h = aa ? Math.min(0.999, hardness) : 0.999;
  return [[0, 1], [Math.max(0, h), 1], [1, 0]];
}

// Grain: multiplies every alpha by a fresh u, and clears it where u < 0.35.
export function grainAlpha(data, rand = Math.random) {
  for (let i = 3; i < data.length; i += 4) {
    const u = rand();
    data[i] = u < 0.35 ? 0 : data[i] * u;
  }
  return data;
}

// Hard edges: alpha becomes 255 where it is at least 110, else 0.
export function hardEdgeAlpha(data) {
  for (let i = 3; i < data.length; i += 4) data[i] = data[i] >= 110 ? 255 : 0;
  return data;
}

// The nine random discs of the "dots" tip: [{x, y, r}] in tip pixels.
export function dotDiscs(s, rand = Math.random) {
  const r = s / 2;
  const out = [];
  for (let i = 0; i < 9; i++) {
    const a = rand() * Math.PI * 2;
    const d = Math.pow(rand(), 0.7) * 0.85 * r;
    const v = rand();
    out.push({ x: r + Math.cos(a) * d, y: r + Math.sin(a) * d, r: Math.max(0.6, v * v * 0.28 * r) });
  }
  return out;
}

// Recipes of the seven generated texture tips. The shape kinds draw white
// shapes on a 2D context of an s × s canvas; the noise kinds give an alpha
// function over a q × q grid. No DOM here: the caller owns the canvas.
import { rr, smooth01, noiseField } from './noise.js';

const TAU = Math.PI * 2;

// Side of the per-pixel masks (sponge, grunge): capped at 256 pixels.
export function noiseSide(s) {
  return Math.min(s, 256);
}

// Splatter: a wobbly blob with flung droplets, some stretched outward.
export function drawSplatter(ctx, s, rand = Math.random) {
  const r = s / 2;
  const r0 = s * rr(0.11, 0.18, rand);
  const waves = [];
  for (let k = 0; k < 6; k++) {
    waves.push({ f: k + 3, a: rr(0.03, 0.12, rand), ph: rr(0, 7, rand) });
  }
  ctx.fillStyle = '#fff';
  ctx.beginPath();
  for (let i = 0; i <= 90; i++) {
    const a = (i / 90) * TAU;
    let m = 1;
    for (const w of waves) m += w.a * Math.sin(w.f * a + w.ph);
    const d = r0 * m;
    const x = r + Math.cos(a) * d;
    const y = r + Math.sin(a) * d;
    if (i === 0) ctx.moveTo(x, y); else ctx.lineTo(x, y);
  }
  ctx.closePath();
  ctx.fill();
  const n = Math.round(rr(22, 40, rand));
  for (let i = 0; i < n; i++) {
    const a = rand() * TAU;
    const t = Math.pow(rand(), 1.6);
    const dist = 1.05 * r0 + t * (0.92 * r - 1.05 * r0);
    const dr = Math.max(0.5, 0.045 * s * Math.pow(1 - t, 1.3) * rr(0.25, 1, rand));
    const stretch = rand() < 0.4 ? rr(1.6, 3.2, rand) : 1;
    const along = Math.max(0.01, Math.min(dr * stretch, r - dist));
    ctx.beginPath();
    ctx.ellipse(r + Math.cos(a) * dist, r + Math.sin(a) * dist, along, dr, a, 0, TAU);
    ctx.fill();
  }
}

// Sand: many tiny grains of varying strength, denser towards the middle.
export function drawSand(ctx, s, rand = Math.random) {
  const r = s / 2;
  const n = Math.min(6000, Math.round(0.07 * s * s));
  ctx.fillStyle = '#fff';
  for (let i = 0; i < n; i++) {
    const a = rand() * TAU;
    const d = 0.95 * r * Math.sqrt(rand());
    if (rand() > Math.pow(1 - d / r, 0.6)) continue;
    ctx.globalAlpha = rr(0.3, 1, rand);
    const g = rr(0.4, 1.2, rand);
    const g2 = g * rr(0.6, 1, rand);
    ctx.beginPath();
    ctx.ellipse(r + Math.cos(a) * d, r + Math.sin(a) * d, g, g2, rand() * 3, 0, TAU);
    ctx.fill();
  }
  ctx.globalAlpha = 1;
}

// Bristle: one short horizontal streak per bristle, some left out as dry gaps.
export function drawBristle(ctx, s, rand = Math.random) {
  const n = Math.max(6, Math.min(48, Math.round(s / 2.2)));
  ctx.fillStyle = '#fff';
  for (let i = 0; i < n; i++) {
    if (rand() < 0.18) continue;
    const t = (i + rr(-0.35, 0.35, rand)) / (n - 1);
    const y = s * (0.12 + 0.76 * t);
    const e = 1 - Math.abs(t - 0.5) * 2;
    const th = Math.max(0.5, (s / n) * rr(0.35, 0.8, rand));
    const len = s * (0.18 + 0.2 * e);
    ctx.globalAlpha = Math.max(0, Math.min(1, rr(0.25, 1, rand) * (0.45 + 0.55 * e)));
    ctx.beginPath();
    ctx.ellipse(s / 2, y, len / 2, th / 2, 0, 0, TAU);
    ctx.fill();
  }
  ctx.globalAlpha = 1;
}

// Stipple: separate crisp dots, 3..400 of them.
export function drawStipple(ctx, s, rand = Math.random) {
  const r = s / 2;
  const n = Math.max(3, Math.min(400, Math.round(0.006 * s * s)));
  const g = Math.max(1, Math.min(2.4, s / 18));
  ctx.fillStyle = '#fff';
  for (let i = 0; i < n; i++) {
    const a = rand() * TAU;
    const d = Math.max(0, r - 2.5) * Math.sqrt(rand());
    const rad = rr(0.7, g, rand);
    ctx.beginPath();
    ctx.arc(r + Math.cos(a) * d, r + Math.sin(a) * d, rad, 0, TAU);
    ctx.fill();
  }
}

// Foliage: a cluster of pointed leaves in different strengths.
export function drawFoliage(ctx, s, rand = Math.random) {
  const r = s / 2;
  const n = Math.round(rr(7, 13, rand));
  ctx.fillStyle = '#fff';
  for (let i = 0; i < n; i++) {
    const a = rand() * TAU;
    const d = 0.55 * r * Math.sqrt(rand());
    const L = s * rr(0.14, 0.26, rand);
    const W = L * rr(0.3, 0.45, rand);
    ctx.globalAlpha = rr(0.55, 1, rand);
    ctx.save();
    ctx.translate(r + Math.cos(a) * d, r + Math.sin(a) * d);
    ctx.rotate(rand() * TAU);
    ctx.beginPath();
    ctx.moveTo(-L / 2, 0);
    ctx.quadraticCurveTo(0, -W, L / 2, 0);
    ctx.quadraticCurveTo(0, W, -L / 2, 0);
    ctx.fill();
    ctx.restore();
  }
  ctx.globalAlpha = 1;
}

// Sponge: porous noise inside a ragged outline; alpha 0..1 per pixel of a q × q mask.
export function spongeAlpha(q, rand = Math.random) {
  const r = q / 2;
  const pores = noiseField(q, q, q / 9, 3, rand);
  const edge = noiseField(q, q, q / 4, 2, rand);
  return (x, y, i) => {
    const d = Math.hypot(x - r, y - r) / r;
    const lim = 0.72 + (edge[i] - 0.5) * 0.45;
    return smooth01(0.4, 0.58, pores[i]) * smooth01(lim, lim - 0.18, d);
  };
}

// Grunge: a rough, worn patch with speckles; alpha 0..1 per pixel of a q × q mask.
export function grungeAlpha(q, rand = Math.random) {
  const r = q / 2;
  const n = noiseField(q, q, q / 5, 5, rand);
  const sp = noiseField(q, q, 1.6, 1, rand);
  const edge = noiseField(q, q, q / 3, 2, rand);
  return (x, y, i) => {
    const d = Math.hypot(x - r, y - r) / r;
    const lim = 0.75 + (edge[i] - 0.5) * 0.5;
    return smooth01(0.44, 0.62, 0.8 * n[i] + 0.3 * sp[i]) * smooth01(lim, lim - 0.25, d);
  };
}

// The kinds drawn with shapes, by name.
export const SHAPE_TIPS = {
  splatter: drawSplatter,
  sand: drawSand,
  bristle: drawBristle,
  stipple: drawStipple,
  foliage: drawFoliage,
};

// The kinds computed per pixel from noise, by name.
export const NOISE_TIPS = { sponge: spongeAlpha, grunge: grungeAlpha };

// Whether a tip name is one of the generated texture kinds.
export function isTextureTip(kind) {
  return kind in SHAPE_TIPS || kind in NOISE_TIPS;
}

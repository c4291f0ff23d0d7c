// Smudge arithmetic in premultiplied colour: the soft round footprint, reading a
// square of pixels as premultiplied cells, and one stamp over a square. Pure: no DOM.
// Cells are four numbers each: red, green, blue on 0..255 premultiplied by alpha, alpha on 0..1.

// Share of the paint under the tool that the carried paint picks up per stamp (times the footprint).
export const PICKUP = 0.12;

// The side of the smudge square for a tool size: rounded and held to 2..300 pixels.
export function smudgeSize(size) {
  return Math.min(300, Math.max(2, Math.round(Number(size) || 0)));
}

// Stamp strength from the tool opacity (1..100) and the pressure (0..1).
export function smudgeStrength(opacity, pressure) {
  return (opacity / 100) * (0.35 + 0.65 * pressure);
}

// The footprint: sz x sz weights, (1 - d^2)^1.5 with d the distance of the cell centre from the
// square's centre over sz / 2, zero from d = 1 outward.
export function smudgeMask(sz) {
  const m = new Float32Array(sz * sz);
  const c = sz / 2;
  for (let y = 0; y < sz; y++) {
    for (let x = 0; x < sz; x++) {
      const dx = (x + 0.5 - c) / c, dy = (y + 0.5 - c) / c;
      const d2 = dx * dx + dy * dy;
      m[y * sz + x] = d2 < 1 ? Math.pow(1 - d2, 1.5) : 0;
    }
  }
  return m;
}

// The top-left pixel of the square of side sz centred at (cx, cy).
export function squareOrigin(cx, cy, sz) {
  return [Math.round(cx - sz / 2), Math.round(cy - sz / 2)];
}

// Premultiplied cells (Float64Array of 4 per cell) from RGBA bytes of the same square.
export function premulCells(data) {
  const n = data.length >> 2;
  const out = new Float64Array(n * 4);
  for (let i = 0, j = 0; i < n; i++, j += 4) {
    const a = data[j + 3] / 255;
    out[j] = data[j] * a;
    out[j + 1] = data[j + 1] * a;
    out[j + 2] = data[j + 2] * a;
    out[j + 3] = a;
  }
  return out;
}

// One stamp over a square: pixels are the square's RGBA bytes (changed in place), carry the
// carried cells (changed in place), mask the footprint, selAlpha the selection mask's alpha
// bytes over the square (null without a selection), strength 0..1, alphaLock keeps every alpha.
export function smudgeCells(pixels, carry, mask, selAlpha, strength, alphaLock) {
  const n = mask.length;
  for (let i = 0, j = 0; i < n; i++, j += 4) {
    let m = mask[i];
    if (m <= 0) continue;
    if (selAlpha) {
      m = m * selAlpha[i] / 255;
      if (m <= 0) continue;
    }
    const k = m * strength;
    const a = pixels[j + 3] / 255;
    const ur = pixels[j] * a, ug = pixels[j + 1] * a, ub = pixels[j + 2] * a;
    let nr = ur + (carry[j] - ur) * k;
    let ng = ug + (carry[j + 1] - ug) * k;
    let nb = ub + (carry[j + 2] - ub) * k;
    let na = a + (carry[j + 3] - a) * k;
    if (alphaLock) {
      const f = na > 0 ? a / na : 0;
      nr *= f; ng *= f; nb *= f;
      na = a;
    }
    const p = PICKUP * m;
    carry[j] += (ur - carry[j]) * p;
    carry[j + 1] += (ug - carry[j + 1]) * p;
    carry[j + 2] += (ub - carry[j + 2]) * p;
    carry[j + 3] += (a - carry[j + 3]) * p;
    // Uint8ClampedArray rounds halves to even and clamps, as 8-bit stores should.
    if (na > 0.002) {
      pixels[j] = nr / na;
      pixels[j + 1] = ng / na;
      pixels[j + 2] = nb / na;
      pixels[j + 3] = na * 255;
    } else {
      pixels[j + 3] = 0;
    }
  }
  return pixels;
}

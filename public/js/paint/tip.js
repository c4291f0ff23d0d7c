// Tip images: one small square canvas per stroke variant, made at the
// stroke's nominal size and colour and scaled per stamp by the brush engine.
import { newCanvas } from '../core/canvas.js';
import { textureMask } from './texture-tips.js';
import { isTextureTip } from './texture-shapes.js';
import { tipSide, radialStops, grainAlpha, hardEdgeAlpha, dotDiscs } from './tip-shape.js';
import { hexToRgb } from '../core/colour.js';

function rgba(colour, a) {
  const [r, g, b] = hexToRgb(colour);
  return `rgba(${r},${g},${b},${a})`;
}

// Rewrites the alpha of every pixel of a canvas with fn(data).
function mapAlpha(c, fn) {
  const ctx = c.getContext('2d');
  const img = ctx.getImageData(0, 0, c.width, c.height);
  fn(img.data);
  ctx.putImageData(img, 0, 0);
}

// A tip canvas (side = size rounded up, 4..512) for a preset, colour "#rrggbb" and anti-aliasing.
export function makeTip(preset, size, colour, aa) {
  const s = tipSide(size);
  const r = s / 2;
  const tip = preset.tip;
  if (isTextureTip(tip)) {
    const mask = textureMask(tip, s);
    const c = newCanvas(mask.width, mask.height);
    const ctx = c.getContext('2d');
    ctx.drawImage(mask, 0, 0);
    ctx.globalCompositeOperation = 'source-in';
    ctx.fillStyle = colour;
    ctx.fillRect(0, 0, c.width, c.height);
    if (!aa) mapAlpha(c, hardEdgeAlpha);
    return c;
  }
  const c = newCanvas(s, s);
  const ctx = c.getContext('2d');
  if (tip === 'square') {
    ctx.fillStyle = colour;
    ctx.fillRect(0, 0, s, s);
    return c;
  }
  if (tip === 'chisel') {
    ctx.fillStyle = colour;
    ctx.beginPath();
    ctx.ellipse(r, r, 0.98 * r, 0.28 * r, -0.6, 0, Math.PI * 2);
    ctx.fill();
  } else if (tip === 'dots') {
    ctx.fillStyle = colour;
    for (const d of dotDiscs(s)) {
      ctx.beginPath();
      ctx.arc(d.x, d.y, d.r, 0, Math.PI * 2);
      ctx.fill();
    }
  } else {
    const g = ctx.createRadialGradient(r, r, 0, r, r, r);
    for (const [at, a] of radialStops(tip, preset.hardness ?? 1, aa)) g.addColorStop(at, rgba(colour, a));
    ctx.fillStyle = g;
    ctx.fillRect(0, 0, s, s);
    if (tip === 'grain') mapAlpha(c, (d) => grainAlpha(d));
  }
  if (!aa) mapAlpha(c, hardEdgeAlpha);
  return c;
}

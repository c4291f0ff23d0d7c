// Generated texture tips on canvases: the seven mask makers and the shared
// cache (`texCache`) the brush engine asks through `textureMask`.
import { newCanvas } from '../core/canvas.js';
import { SHAPE_TIPS, NOISE_TIPS, noiseSide } from './texture-shapes.js';
import { alphaPixels } from './noise.js';
import { TexCache } from './tex-cache.js';

// An s × s canvas whose pixel (x, y) is white with alpha f(x, y, i) × 255.
export function alphaCanvas(s, f) {
  const c = newCanvas(s, s);
  const ctx = c.getContext('2d');
  const img = ctx.createImageData(s, s);
  alphaPixels(s, f, img.data);
  ctx.putImageData(img, 0, 0);
  return c;
}

function shapeMask(draw) {
  return (s) => {
    const c = newCanvas(s, s);
    draw(c.getContext('2d'), s);
    return c;
  };
}

function noiseMask(alphaOf) {
  return (s) => {
    const q = noiseSide(s);
    return alphaCanvas(q, alphaOf(q));
  };
}

// The seven generators by kind name; each takes the size s and returns a new mask.
export const TEXTURE_TIPS = {
  splatter: shapeMask(SHAPE_TIPS.splatter),
  sand: shapeMask(SHAPE_TIPS.sand),
  sponge: noiseMask(NOISE_TIPS.sponge),
  bristle: shapeMask(SHAPE_TIPS.bristle),
  grunge: noiseMask(NOISE_TIPS.grunge),
  stipple: shapeMask(SHAPE_TIPS.stipple),
  foliage: shapeMask(SHAPE_TIPS.foliage),
};

// Masks kept across strokes: 8 per kind and size, 60 keys at most.
export const texCache = new TexCache((kind, s) => TEXTURE_TIPS[kind](s));

// A mask canvas for (kind, s), new for the first eight requests of a key.
export function textureMask(kind, s) {
  return texCache.get(kind, s);
}

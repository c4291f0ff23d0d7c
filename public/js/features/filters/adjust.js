// The adjustment and effect filters that work on the pixels alone: each takes
// a raster ({data, width, height}, straight RGBA) and its value record and
// returns a new raster; none changes its source.
import { pixelMap, lutMap, makeLut, luma, hexRgb, rgb2hsl, hsl2rgb, roundHalfUp } from './pixels.js';
import { blurRGBASteps, drain } from './gaussian.js';

// Levels: input range stretched to the output range through a gamma curve.
export function levelsLut({ ib, iw, g, ob, ow }) {
  return makeLut((i) => {
    let t = (i - ib) / Math.max(1, iw - ib);
    t = Math.min(1, Math.max(0, t));
    return ob + t ** (1 / g) * (ow - ob);
  });
}

// Brightness shifts every value; contrast scales it about the middle grey.
export function brightnessLut({ b, c }) {
  const c2 = c * 2.55;
  const f = (259 * (c2 + 255)) / (255 * (259 - c2));
  return makeLut((i) => (i - 128) * f + 128 + b * 2.55);
}

// Tone curve through fixed shadow, midtone and highlight points; the end
// points are doubled so the first and last segments have a neighbour each.
export function curveLut({ sh, mid, hi }) {
  const pts = [[0, 0], [0, 0], [64, 64 + sh], [128, 128 + mid], [192, 192 + hi], [255, 255], [255, 255]];
  return makeLut((i) => {
    let k = 1;
    while (k < 4 && i > pts[k + 1][0]) k++;
    const [, y0] = pts[k - 1];
    const [x1, y1] = pts[k];
    const [x2, y2] = pts[k + 1];
    const [, y3] = pts[k + 2];
    const t = (i - x1) / Math.max(1, x2 - x1);
    return 0.5 * (2 * y1 + (-y0 + y2) * t + (2 * y0 - 5 * y1 + 4 * y2 - y3) * t * t + (-y0 + 3 * y1 - 3 * y2 + y3) * t * t * t);
  });
}

// n equal-width buckets, each mapped to one of n evenly spaced values.
export function posterizeLut({ n }) {
  return makeLut((i) => roundHalfUp((Math.min(n - 1, Math.floor((i * n) / 256)) * 255) / (n - 1)));
}

// Turns hue, scales saturation and moves lightness; empty pixels stay as they are.
export function hueSat(src, { h, s, l }) {
  return pixelMap(src, (d) => {
    for (let i = 0; i < d.length; i += 4) {
      if (d[i + 3] === 0) continue;
      let [hh, ss, ll] = rgb2hsl(d[i], d[i + 1], d[i + 2]);
      hh = (hh + h / 360 + 1) % 1;
      ss = Math.min(1, Math.max(0, ss * (1 + s / 100)));
      ll = l > 0 ? ll + ((1 - ll) * l) / 100 : ll * (1 + l / 100);
      const [r, g, b] = hsl2rgb(hh, ss, ll);
      d[i] = r;
      d[i + 1] = g;
      d[i + 2] = b;
    }
  });
}

// Maps brightness onto a two- or three-colour ramp, mixed in by `mix` percent.
export function gradientMap(src, { a, m, b, use3, mix }) {
  const ca = hexRgb(a);
  const cm = hexRgb(m);
  const cb = hexRgb(b);
  const k = mix / 100;
  return pixelMap(src, (d) => {
    for (let i = 0; i < d.length; i += 4) {
      const t = luma(d[i], d[i + 1], d[i + 2]) / 255;
      for (let ch = 0; ch < 3; ch++) {
        let c;
        if (!use3) c = ca[ch] + (cb[ch] - ca[ch]) * t;
        else if (t < 0.5) c = ca[ch] + (cm[ch] - ca[ch]) * 2 * t;
        else c = cm[ch] + (cb[ch] - cm[ch]) * (t - 0.5) * 2;
        const old = d[i + ch];
        d[i + ch] = old + (c - old) * k;
      }
    }
  });
}

export const invert = (src) => pixelMap(src, (d) => {
  for (let i = 0; i < d.length; i += 4) {
    d[i] = 255 - d[i];
    d[i + 1] = 255 - d[i + 1];
    d[i + 2] = 255 - d[i + 2];
  }
});

export const monoLuma = (src) => pixelMap(src, (d) => {
  for (let i = 0; i < d.length; i += 4) d[i] = d[i + 1] = d[i + 2] = luma(d[i], d[i + 1], d[i + 2]);
});

export const monoAvg = (src) => pixelMap(src, (d) => {
  for (let i = 0; i < d.length; i += 4) d[i] = d[i + 1] = d[i + 2] = (d[i] + d[i + 1] + d[i + 2]) / 3;
});

// Where a new channel comes from: an old channel's offset, or a constant.
const CHANNEL_FROM = { r: 0, g: 1, b: 2 };

// Each new channel takes an old channel or the constant 0 or 255.
export function channelMix(src, v) {
  const pick = ['r', 'g', 'b'].map((k) => {
    const from = String(v[k]);
    return from in CHANNEL_FROM ? { at: CHANNEL_FROM[from] } : { value: Number(from) || 0 };
  });
  return pixelMap(src, (d) => {
    for (let i = 0; i < d.length; i += 4) {
      const old = [d[i], d[i + 1], d[i + 2]];
      for (let ch = 0; ch < 3; ch++) d[i + ch] = pick[ch].at === undefined ? pick[ch].value : old[pick[ch].at];
    }
  });
}

// Red comes from one side, blue from the other along the angle; edges repeat.
export function chromaShift(src, { px, ang }) {
  const rad = (ang * Math.PI) / 180;
  const dx = roundHalfUp(Math.cos(rad) * px);
  const dy = roundHalfUp(Math.sin(rad) * px);
  const { width: w, height: h, data: s } = src;
  const cx = (x) => (x < 0 ? 0 : x >= w ? w - 1 : x);
  const cy = (y) => (y < 0 ? 0 : y >= h ? h - 1 : y);
  return pixelMap(src, (d) => {
    for (let y = 0; y < h; y++) {
      const ry = cy(y - dy) * w;
      const by = cy(y + dy) * w;
      for (let x = 0; x < w; x++) {
        const i = (y * w + x) * 4;
        const ri = (ry + cx(x - dx)) * 4;
        const bi = (by + cx(x + dx)) * 4;
        d[i] = s[ri];
        d[i + 2] = s[bi + 2];
        d[i + 3] = Math.max(s[i + 3], s[ri + 3], s[bi + 3]);
      }
    }
  });
}

// A raster blurred by a Gaussian of deviation r.
export function blurRaster(src, r) {
  return drain(blurRasterSteps(src, r));
}

// blurRaster as a generator yielding the share done now and then.
export function* blurRasterSteps(src, r) {
  const data = yield* blurRGBASteps(src.data, src.width, src.height, r);
  return { data, width: src.width, height: src.height };
}

// Pushes every colour away from its blurred surroundings by `a` percent.
export function unsharp(src, v) {
  return drain(unsharpSteps(src, v));
}

// unsharp as a generator: its blur yields now and then.
export function* unsharpSteps(src, { r, a }) {
  const blurred = (yield* blurRasterSteps(src, r)).data;
  const k = a / 100;
  return pixelMap(src, (d) => {
    for (let i = 0; i < d.length; i += 4) {
      d[i] = d[i] + (d[i] - blurred[i]) * k;
      d[i + 1] = d[i + 1] + (d[i + 1] - blurred[i + 1]) * k;
      d[i + 2] = d[i + 2] + (d[i + 2] - blurred[i + 2]) * k;
    }
  });
}

// Light paper becomes transparent and the lines keep an alpha by their darkness.
export function extractLines(src, { t, keep }) {
  return pixelMap(src, (d) => {
    for (let i = 0; i < d.length; i += 4) {
      const L = luma(d[i], d[i + 1], d[i + 2]);
      const a = L >= t ? 0 : (t - L) / t;
      d[i + 3] = d[i + 3] * Math.min(1, a * 1.4);
      if (!keep) d[i] = d[i + 1] = d[i + 2] = 0;
    }
  });
}

// Offsets of the motion blur's copies: evenly from -d/2 to +d/2 along the angle.
export function motionOffsets({ d, a }) {
  const n = Math.min(48, Math.max(2, roundHalfUp(d)));
  const rad = (a * Math.PI) / 180;
  const out = [];
  for (let i = 0; i < n; i++) {
    const t = (i / (n - 1) - 0.5) * d;
    out.push([Math.cos(rad) * t, Math.sin(rad) * t]);
  }
  return out;
}

// Offsets of the lens blur's copies: the centre, then two rings of twelve.
export function lensOffsets({ r }) {
  const out = [[0, 0]];
  for (const ring of [0.5, 1]) {
    for (let i = 0; i < 12; i++) {
      const ang = (i / 12) * 2 * Math.PI + ring;
      out.push([Math.cos(ang) * r * ring, Math.sin(ang) * r * ring]);
    }
  }
  return out;
}

// The small raster's size of a mosaic with blocks of n.
export function mosaicSize(w, h, n) {
  return [Math.max(1, Math.ceil(w / n)), Math.max(1, Math.ceil(h / n))];
}

export { lutMap };

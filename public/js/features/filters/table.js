// The filter table: every filter's title and fields, and for the filters that
// need only the pixels their computation over a raster. The filters that
// resample or draw shapes get theirs from the canvas module (run.js).
import { lutMap, inBands } from './pixels.js';
import {
  levelsLut, brightnessLut, curveLut, posterizeLut, hueSat, gradientMap, invert, monoLuma, monoAvg,
  channelMix, chromaShift, unsharp, unsharpSteps, blurRaster, blurRasterSteps, extractLines,
} from './adjust.js';
import { sandPixels, addNoise } from './generate.js';

const range = (id, label, min, max, value, step = 1) => ({ id, type: 'range', label, min, max, step, value });
const check = (id, label, value) => ({ id, type: 'check', label, value });
const color = (id, label, value) => ({ id, type: 'color', label, value });
const select = (id, label, options, value) => ({ id, type: 'select', label, options, value });

const CHANNEL_OPTIONS = [['r', 'Red'], ['g', 'Green'], ['b', 'Blue'], ['0', 'Nothing (0)'], ['255', 'Full (255)']];
const PATTERN_OPTIONS = [
  ['stripes', 'Stripes'], ['checks', 'Checks'], ['dots', 'Polka dots'], ['waves', 'Waves'],
  ['scales', 'Fish scales'], ['diamonds', 'Diamonds'], ['stars', 'Hemp-leaf stars'],
];

// How a preview may work on the visible part of a layer at a lower
// resolution: `reach(v)`, how far in pixels the filter reads around a pixel,
// and `scaled(v, s)`, the values that do the same on the layer scaled by s.
// A pointwise filter reads only the pixel itself, so it may also be worked
// a band of rows at a time. Filters without `local` are previewed whole.
const POINTWISE = { pointwise: true, reach: () => 0, scaled: (v) => v };

// `local` for the generators: their marks belong to the whole layer, so a
// preview draws them for the visible part in layer pixels (run.js), and grain
// is new at every pixel whatever its size. They read no neighbours.
const PLACED = { placed: true, reach: () => 0, scaled: (v) => v };

// `local` for a filter whose fields `keys` are lengths in pixels.
function lengths(reach, ...keys) {
  return {
    reach,
    scaled: (v, s) => {
      const out = { ...v };
      for (const k of keys) out[k] = v[k] * s;
      return out;
    },
  };
}

// id -> {title, fields (absent without parameters), pixels(src, v, env) when
// pure, pixelSteps (the same as a generator yielding the share done now and
// then) when it may take long, local}. `env` carries the main colour `color`,
// the second colour `bgColor` and the centre.
export const FILTER_DEFS = {
  levels: {
    title: 'Levels',
    fields: [
      range('ib', 'Input black', 0, 254, 0), range('iw', 'Input white', 1, 255, 255),
      range('g', 'Midtones (gamma)', 0.1, 3, 1, 0.01),
      range('ob', 'Output black', 0, 255, 0), range('ow', 'Output white', 0, 255, 255),
    ],
    pixels: (src, v) => lutMap(src, levelsLut(v)),
    local: POINTWISE,
  },
  brightness: {
    title: 'Brightness / Contrast',
    fields: [range('b', 'Brightness', -100, 100, 0), range('c', 'Contrast', -100, 100, 0)],
    pixels: (src, v) => lutMap(src, brightnessLut(v)),
    local: POINTWISE,
  },
  hue: {
    title: 'Hue / Saturation / Lightness',
    fields: [range('h', 'Hue', -180, 180, 0), range('s', 'Saturation', -100, 100, 0), range('l', 'Lightness', -100, 100, 0)],
    pixels: hueSat,
    local: POINTWISE,
  },
  curve: {
    title: 'Tone Curve',
    fields: [range('sh', 'Shadows', -64, 64, 0), range('mid', 'Midtones', -64, 64, 0), range('hi', 'Highlights', -64, 64, 0)],
    pixels: (src, v) => lutMap(src, curveLut(v)),
    local: POINTWISE,
  },
  posterize: {
    title: 'Posterize',
    fields: [range('n', 'Levels', 2, 32, 6)],
    pixels: (src, v) => lutMap(src, posterizeLut(v)),
    local: POINTWISE,
  },
  gradmap: {
    title: 'Gradient Map',
    fields: [
      color('a', 'Shadows', '#1b1440'), color('m', 'Midtones', '#d0436b'), color('b', 'Highlights', '#ffe9a8'),
      check('use3', 'Use the midtone colour', true), range('mix', 'Strength %', 0, 100, 100),
    ],
    pixels: gradientMap,
    local: POINTWISE,
  },
  invert: { title: 'Invert colours', pixels: invert, local: POINTWISE },
  monoLuma: { title: 'Black & white (brightness)', pixels: monoLuma, local: POINTWISE },
  monoAvg: { title: 'Black & white (RGB average)', pixels: monoAvg, local: POINTWISE },
  channels: {
    title: 'Channel Mixer',
    fields: ['r', 'g', 'b'].map((k) => select(k, `New ${k.toUpperCase()} from`, CHANNEL_OPTIONS, k)),
    pixels: channelMix,
    local: POINTWISE,
  },
  chroma: {
    title: 'Chromatic Aberration',
    fields: [range('px', 'Shift (px)', 0, 40, 6), range('ang', 'Angle', 0, 360, 0)],
    pixels: chromaShift,
    local: lengths((v) => v.px + 1, 'px'),
  },
  unsharp: {
    title: 'Sharpen (Unsharp Mask)',
    fields: [range('r', 'Radius', 0.5, 20, 2, 0.5), range('a', 'Amount %', 0, 300, 80)],
    pixels: unsharp,
    pixelSteps: unsharpSteps,
    local: lengths((v) => Math.ceil(3 * v.r) + 1, 'r'),
  },
  gblur: {
    title: 'Gaussian Blur',
    fields: [range('r', 'Radius (px)', 0.5, 100, 4, 0.5)],
    pixels: (src, v) => blurRaster(src, v.r),
    pixelSteps: (src, v) => blurRasterSteps(src, v.r),
    local: lengths((v) => Math.ceil(3 * v.r) + 1, 'r'),
  },
  mblur: {
    title: 'Motion Blur',
    fields: [range('d', 'Distance (px)', 1, 200, 20), range('a', 'Angle', 0, 180, 0)],
    local: lengths((v) => Math.ceil(v.d / 2) + 2, 'd'),
  },
  lblur: {
    title: 'Lens Blur',
    fields: [range('r', 'Radius (px)', 1, 60, 8)],
    // the shifted copies reach r, the small blur after them three deviations more
    local: lengths((v) => Math.ceil(v.r * 1.45) + 2, 'r'),
  },
  mosaic: { title: 'Mosaic (pixelate)', fields: [range('n', 'Block size (px)', 2, 100, 10)] },
  lines: {
    title: 'Extract Lines (for scanned sketches)',
    fields: [range('t', 'White cut-off', 30, 255, 220), check('keep', 'Keep the original colours', false)],
    pixels: extractLines,
    local: POINTWISE,
  },
  cloud: {
    title: 'Clouds (main → second colour)',
    fields: [range('sc', 'Size', 8, 512, 160), range('oct', 'Detail', 1, 7, 5), range('seed', 'Random seed', 1, 999, 7)],
    local: PLACED,
  },
  sand: {
    title: 'Sand (dots in the main colour)',
    fields: [range('den', 'Density %', 1, 60, 12), range('sz', 'Grain size', 1, 6, 1), range('seed', 'Random seed', 1, 999, 3)],
    pixels: (src, v, env) => sandPixels(src, v, env.color),
    local: PLACED,
  },
  pattern: {
    title: 'Pattern',
    fields: [
      select('type', 'Pattern', PATTERN_OPTIONS, 'waves'), range('sz', 'Size (px)', 8, 300, 60),
      range('lw', 'Line width', 1, 20, 3), check('bg', 'Second colour behind it', false),
    ],
    local: PLACED,
  },
  noise: {
    title: 'Add Noise',
    fields: [range('a', 'Amount', 1, 100, 15), check('mono', 'Grey noise (no colour speckles)', true)],
    pixels: (src, v) => addNoise(src, v),
    // grain reads no other pixel: a big layer gets it a band at a time
    pixelSteps: (src, v) => inBands(src, (band) => addNoise(band, v)),
    local: PLACED,
  },
  focusLines: {
    title: 'Focus Lines (towards the snap centre)',
    fields: [
      range('n', 'Number of lines', 20, 400, 140), range('inner', 'Empty middle %', 5, 90, 40),
      range('w', 'Line thickness', 1, 40, 8), range('rnd', 'Randomness %', 0, 100, 40),
      range('seed', 'Random seed', 1, 999, 11),
    ],
    local: PLACED,
  },
  speedLines: {
    title: 'Speed Lines (parallel)',
    fields: [
      range('n', 'Number of lines', 5, 300, 60), range('a', 'Angle', 0, 180, 0),
      range('w', 'Line thickness', 1, 30, 4), range('len', 'Length %', 10, 100, 60),
      range('seed', 'Random seed', 1, 999, 5),
    ],
    local: PLACED,
  },
  burst: {
    title: 'Burst Lines (a flash around the snap centre)',
    fields: [
      range('n', 'Number of spikes', 20, 400, 160), range('inner', 'Inner size %', 2, 80, 20),
      range('outer', 'Outer size %', 10, 100, 55), range('w', 'Spike thickness', 1, 20, 3),
      range('seed', 'Random seed', 1, 999, 9),
    ],
    local: PLACED,
  },
};

// The Filter menu's groups, in menu order.
export const FILTER_GROUPS = [
  ['levels', 'brightness', 'hue', 'curve', 'posterize', 'gradmap'],
  ['invert', 'monoLuma', 'monoAvg'],
  ['channels', 'chroma'],
  ['unsharp'],
  ['gblur', 'mblur', 'lblur'],
  ['mosaic', 'lines'],
  ['cloud', 'sand', 'pattern', 'noise'],
  ['focusLines', 'speedLines', 'burst'],
];

// The menu label of a filter: its title, with "…" when it asks for values.
export function filterLabel(id) {
  const def = FILTER_DEFS[id];
  return def.fields ? `${def.title}…` : def.title;
}

// The value record of a filter's defaults.
export function defaultValues(id) {
  const out = {};
  for (const f of FILTER_DEFS[id].fields || []) out[f.id] = f.value;
  return out;
}

// The values a filter's dialog starts from: those of the last filter when it
// was this one and holds the field, else the field's default.
export function startValues(id, last) {
  const out = defaultValues(id);
  if (last && last.id === id) {
    for (const k of Object.keys(out)) if (k in last.values) out[k] = last.values[k];
  }
  return out;
}

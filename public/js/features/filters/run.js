// The filters as canvas operations: FILTERS pairs each definition of the
// table with run(source, values, env), which takes a layer-sized canvas and
// returns a new one. Pixel filters go through ImageData (no canvas `filter`,
// which some engines lack); only resampling (shifted copies, the mosaic, the
// cloud upscale) and the drawing of shapes use the canvas itself.
import { newCanvas } from '../../core/canvas.js';
import { FILTER_DEFS } from './table.js';
import { blurRasterSteps, motionOffsets, lensOffsets, mosaicSize } from './adjust.js';
import { drain } from './gaussian.js';
import {
  cloudPixels, patternShapes, focusTriangles, speedLines, burstTriangles, sandCover, coverWith, shapeBox,
} from './generate.js';
import { hexRgb, inBands } from './pixels.js';

const READ = { willReadFrequently: true };

// The pixels of a canvas as a raster.
export function rasterOf(c) {
  return c.getContext('2d', READ).getImageData(0, 0, c.width, c.height);
}

// A new canvas holding a raster.
export function canvasOf(r) {
  const c = newCanvas(r.width, r.height, READ);
  if (r.width && r.height) c.getContext('2d').putImageData(new ImageData(r.data, r.width, r.height), 0, 0);
  return c;
}

// A copy of the source to draw new marks over.
function copyOf(source) {
  const c = newCanvas(source.width, source.height, READ);
  c.getContext('2d').drawImage(source, 0, 0);
  return c;
}

// The shares of the work a generator yields (0..1) mapped onto from..to.
function* within(steps, from, to) {
  for (;;) {
    const r = steps.next();
    if (r.done) return r.value;
    yield from + (to - from) * (Number(r.value) || 0);
  }
}

// The source blurred by a Gaussian of deviation r.
export function blurCanvas(source, r) {
  return drain(blurCanvasSteps(source, r));
}

function* blurCanvasSteps(source, r) {
  return canvasOf(yield* blurRasterSteps(rasterOf(source), r));
}

// The source drawn once per offset with smooth resampling, the i-th at alpha
// 1/(i+1): the running mean of the shifted copies.
export function averageShifts(source, offsets) {
  return drain(averageShiftsSteps(source, offsets));
}

function* averageShiftsSteps(source, offsets) {
  const c = newCanvas(source.width, source.height, READ);
  const ctx = c.getContext('2d');
  ctx.imageSmoothingEnabled = true;
  for (let i = 0; i < offsets.length; i++) {
    ctx.globalAlpha = 1 / (i + 1);
    ctx.drawImage(source, offsets[i][0], offsets[i][1]);
    yield (i + 1) / offsets.length;
  }
  return c;
}

// Blocks of n x n from a smooth scale-down drawn back without smoothing.
function mosaic(source, { n }) {
  const W = source.width;
  const H = source.height;
  const [w, h] = mosaicSize(W, H, n);
  const small = newCanvas(w, h);
  const sctx = small.getContext('2d');
  sctx.imageSmoothingEnabled = true;
  sctx.drawImage(source, 0, 0, w, h);
  const out = newCanvas(W, H, READ);
  const ctx = out.getContext('2d');
  ctx.imageSmoothingEnabled = false;
  ctx.drawImage(small, 0, 0, w * n, h * n);
  return out;
}

// Where the generators draw: `part` shows the layer's rectangle {x, y, w, h}
// of a W x H layer at kx, ky part pixels per layer pixel. The whole layer
// is the frame of a source canvas itself.
function wholeFrame(source) {
  const { width: W, height: H } = source;
  return { W, H, x: 0, y: 0, w: W, h: H, kx: 1, ky: 1 };
}

// A copy of the part to draw over, its context drawing in layer pixels.
function frameCopy(part, f) {
  const out = copyOf(part);
  const ctx = out.getContext('2d');
  ctx.setTransform(f.kx, 0, 0, f.ky, -f.x * f.kx, -f.y * f.ky);
  return { out, ctx };
}

// Clouds at a third of the size, stretched smoothly over the layer. A part
// at less than a cloud pixel per part pixel samples the clouds at its own
// pixels instead of working out every one it would shrink away.
function clouds(part, v, env, f = wholeFrame(part)) {
  const w = Math.ceil(f.W / 3);
  const h = Math.ceil(f.H / 3);
  const sx = w / f.W;
  const sy = h / f.H;
  const { out, ctx } = frameCopy(part, f);
  ctx.imageSmoothingEnabled = true;
  if (sx / f.kx > 1) {
    // the centre of part pixel (i, j) in cloud pixels, whose centres are at +0.5
    const at = {
      x0: (f.x + 0.5 / f.kx) * sx - 0.5, y0: (f.y + 0.5 / f.ky) * sy - 0.5,
      dx: sx / f.kx, dy: sy / f.ky, cols: part.width, rows: part.height,
    };
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.drawImage(canvasOf(cloudPixels(f.W, f.H, v, env.color, env.bgColor, at)), 0, 0);
    return out;
  }
  // the cloud pixels under the part, one more around for the smoothing
  const u0 = Math.max(0, Math.floor(f.x * sx) - 1);
  const v0 = Math.max(0, Math.floor(f.y * sy) - 1);
  const u1 = Math.min(w, Math.ceil((f.x + f.w) * sx) + 1);
  const v1 = Math.min(h, Math.ceil((f.y + f.h) * sy) + 1);
  const at = { x0: u0, y0: v0, dx: 1, dy: 1, cols: u1 - u0, rows: v1 - v0 };
  const small = canvasOf(cloudPixels(f.W, f.H, v, env.color, env.bgColor, at));
  ctx.drawImage(small, (u0 * f.W) / w, (v0 * f.H) / h, (at.cols * f.W) / w, (at.rows * f.H) / h);
  return out;
}

// Sand over the part: the grains' cover of each of its pixels.
function sand(part, v, env, f) {
  const r = rasterOf(part);
  const cover = sandCover(f.W, f.H, v, { x: f.x, y: f.y, kx: f.kx, ky: f.ky, sw: part.width, sh: part.height });
  coverWith(r.data, cover, hexRgb(env.color));
  return canvasOf(r);
}

// Adds one pattern shape to the current path.
function traceShape(ctx, s) {
  if (s.line) {
    ctx.moveTo(s.line[0], s.line[1]);
    ctx.lineTo(s.line[2], s.line[3]);
  } else if (s.rect) {
    ctx.rect(...s.rect);
  } else if (s.circle) {
    ctx.moveTo(s.circle[0] + s.circle[2], s.circle[1]);
    ctx.arc(s.circle[0], s.circle[1], s.circle[2], 0, 2 * Math.PI);
  } else if (s.arc) {
    ctx.moveTo(s.arc[0] + s.arc[2], s.arc[1]);
    ctx.arc(s.arc[0], s.arc[1], s.arc[2], 0, Math.PI, true);
  } else if (s.poly) {
    ctx.moveTo(...s.poly[0]);
    for (const p of s.poly.slice(1)) ctx.lineTo(...p);
    ctx.closePath();
  }
}

// The pattern's shapes that reach the frame, drawn together.
function pattern(part, v, env, f = wholeFrame(part)) {
  const { out, ctx } = frameCopy(part, f);
  if (v.bg) {
    ctx.fillStyle = env.bgColor;
    ctx.fillRect(0, 0, f.W, f.H);
  }
  const { fill, shapes } = patternShapes(f.W, f.H, v.type, v.sz);
  ctx.fillStyle = env.color;
  ctx.strokeStyle = env.color;
  ctx.lineWidth = v.lw;
  ctx.lineCap = 'round';
  ctx.beginPath();
  for (const s of shapes) {
    const b = shapeBox(s, v.lw);
    if (b.x1 > f.x - 1 && b.y1 > f.y - 1 && b.x0 < f.x + f.w + 1 && b.y0 < f.y + f.h + 1) traceShape(ctx, s);
  }
  if (fill) ctx.fill();
  else ctx.stroke();
  return out;
}

// Fills triangles in the main colour over a copy of the part.
function triangles(part, tris, env, f) {
  const { out, ctx } = frameCopy(part, f);
  ctx.fillStyle = env.color;
  for (const [a, b, c] of tris) {
    ctx.beginPath();
    ctx.moveTo(...a);
    ctx.lineTo(...b);
    ctx.lineTo(...c);
    ctx.closePath();
    ctx.fill();
  }
  return out;
}

function speed(part, v, env, f = wholeFrame(part)) {
  const { out, ctx } = frameCopy(part, f);
  ctx.strokeStyle = env.color;
  ctx.lineCap = 'round';
  for (const l of speedLines(f.W, f.H, v)) {
    ctx.lineWidth = l.width;
    ctx.beginPath();
    ctx.moveTo(l.x1, l.y1);
    ctx.lineTo(l.x2, l.y2);
    ctx.stroke();
  }
  return out;
}

const focus = (part, v, env, f = wholeFrame(part)) =>
  triangles(part, focusTriangles(f.W, f.H, env.center, v), env, f);
const burst = (part, v, env, f = wholeFrame(part)) =>
  triangles(part, burstTriangles(f.W, f.H, env.center, v), env, f);

// The generators whose marks belong to the whole layer (seeded over its size,
// or about its centre): a preview draws them for the part it shows, in the
// part's own pixels, from (part, values, env, frame).
const FRAMED = { cloud: clouds, sand, pattern, focusLines: focus, speedLines: speed, burst };

function* lensBlur(src, v) {
  const shifted = yield* within(averageShiftsSteps(src, lensOffsets(v)), 0, 0.5);
  return yield* within(blurCanvasSteps(shifted, v.r * 0.15), 0.5, 1);
}

// The filters whose work needs the canvas, as generators that yield the
// share done between the long steps.
const CANVAS_STEPS = {
  mblur: (src, v) => averageShiftsSteps(src, motionOffsets(v)),
  lblur: lensBlur,
};

// The other filters that need the canvas, each quick enough to run at once.
const CANVAS_RUNS = {
  mosaic,
  cloud: clouds,
  pattern,
  focusLines: focus,
  speedLines: speed,
  burst,
};

// The pixels of each source canvas, read once: a dialog's previews all run
// on the same untouched copy of the layer, and no filter changes its input.
const sourcePixels = new WeakMap();

function pixelsOf(source) {
  let r = sourcePixels.get(source);
  if (!r) {
    r = rasterOf(source);
    sourcePixels.set(source, r);
  }
  return r;
}

// The work of a filter over the pixels alone, as a generator.
function* pixelSteps(def, src, v, env) {
  const r = pixelsOf(src);
  let out;
  if (def.pixelSteps) out = yield* def.pixelSteps(r, v, env);
  else if (def.local && def.local.pointwise) out = yield* inBands(r, (band) => def.pixels(band, v, env));
  else out = def.pixels(r, v, env);
  return canvasOf(out);
}

// The steps of filter id: a generator over (source canvas, values, env)
// that yields the share done now and then and returns the new canvas.
function stepsOf(id, def) {
  if (CANVAS_STEPS[id]) return CANVAS_STEPS[id];
  if (CANVAS_RUNS[id]) {
    const run = CANVAS_RUNS[id];
    return function* once(src, v, env) { return run(src, v, env); };
  }
  return (src, v, env) => pixelSteps(def, src, v, env);
}

// id -> {title, fields, local, steps(source canvas, values, env),
// run(source canvas, values, env) -> new canvas, framed}: run is steps worked
// to the end at once; framed(part, values, env, frame), for the generators,
// draws their marks over a part of the layer. The source must not be drawn on afterwards (its pixels are kept).
export const FILTERS = Object.fromEntries(Object.entries(FILTER_DEFS).map(([id, def]) => {
  const steps = stepsOf(id, def);
  return [id, { ...def, steps, run: (src, v, env) => drain(steps(src, v, env)), framed: FRAMED[id] }];
}));

// A preview of filter `def` with values v over `source` as `plan` lays it
// out (see preview-plan.js): {image, from: [x, y, w, h], to: {x, y, w, h}},
// the part `from` of image to be drawn over the layer's rectangle `to`. A
// plan for the whole layer at full size is the filter's own result. `memo`
// ({}) keeps the scaled-down part of the source between previews.
export function previewFilter(def, source, v, env, plan, memo = {}) {
  const { outer, inner, scale } = plan;
  if (plan.whole || !def.local) {
    const { width: w, height: h } = source;
    return { image: def.run(source, v, env), from: [0, 0, w, h], to: { x: 0, y: 0, w, h } };
  }
  const key = `${outer.x},${outer.y},${outer.w},${outer.h},${scale}`;
  if (memo.key !== key) {
    const sw = Math.max(1, Math.round(outer.w * scale));
    const sh = Math.max(1, Math.round(outer.h * scale));
    const part = newCanvas(sw, sh, READ);
    const ctx = part.getContext('2d');
    ctx.imageSmoothingEnabled = true;
    ctx.imageSmoothingQuality = 'high';
    ctx.drawImage(source, outer.x, outer.y, outer.w, outer.h, 0, 0, sw, sh);
    memo.key = key;
    memo.part = part;
  }
  const part = memo.part;
  const kx = part.width / outer.w;
  const ky = part.height / outer.h;
  const image = def.framed
    ? def.framed(part, v, env, { W: source.width, H: source.height, ...outer, kx, ky })
    : def.run(part, def.local.scaled(v, Math.sqrt(kx * ky)), env);
  const from = [(inner.x - outer.x) * kx, (inner.y - outer.y) * ky, inner.w * kx, inner.h * ky];
  return { image, from, to: inner };
}

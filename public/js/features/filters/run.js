// The filters as canvas operations: FILTERS pairs each definition of the
// table with run(source, values, env), which takes a layer-sized canvas and
// returns a new one. Pixel filters go through ImageData (no canvas `filter`,
// which some engines lack); only resampling (shifted copies, the mosaic, the
// cloud upscale) and the drawing of shapes use the canvas itself.
import { newCanvas } from '../../core/canvas.js';
import { FILTER_DEFS } from './table.js';
import { blurRaster, motionOffsets, lensOffsets, mosaicSize } from './adjust.js';
import { cloudPixels, patternShapes, focusTriangles, speedLines, burstTriangles } from './generate.js';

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

// The source blurred by a Gaussian of deviation r.
export function blurCanvas(source, r) {
  return canvasOf(blurRaster(rasterOf(source), r));
}

// The source drawn once per offset with smooth resampling, the i-th at alpha
// 1/(i+1): the running mean of the shifted copies.
export function averageShifts(source, offsets) {
  const c = newCanvas(source.width, source.height, READ);
  const ctx = c.getContext('2d');
  ctx.imageSmoothingEnabled = true;
  offsets.forEach(([dx, dy], i) => {
    ctx.globalAlpha = 1 / (i + 1);
    ctx.drawImage(source, dx, dy);
  });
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

// Clouds at a third of the size, stretched smoothly over the whole layer.
function clouds(source, v, env) {
  const out = copyOf(source);
  const small = canvasOf(cloudPixels(source.width, source.height, v, env.color, env.bgColor));
  const ctx = out.getContext('2d');
  ctx.imageSmoothingEnabled = true;
  ctx.drawImage(small, 0, 0, source.width, source.height);
  return out;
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

function pattern(source, v, env) {
  const out = copyOf(source);
  const ctx = out.getContext('2d');
  if (v.bg) {
    ctx.fillStyle = env.bgColor;
    ctx.fillRect(0, 0, out.width, out.height);
  }
  const { fill, shapes } = patternShapes(out.width, out.height, v.type, v.sz);
  ctx.fillStyle = env.color;
  ctx.strokeStyle = env.color;
  ctx.lineWidth = v.lw;
  ctx.lineCap = 'round';
  ctx.beginPath();
  for (const s of shapes) traceShape(ctx, s);
  if (fill) ctx.fill();
  else ctx.stroke();
  return out;
}

// Fills triangles in the main colour over a copy of the source.
function triangles(source, tris, env) {
  const out = copyOf(source);
  const ctx = out.getContext('2d');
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

function speed(source, v, env) {
  const out = copyOf(source);
  const ctx = out.getContext('2d');
  ctx.strokeStyle = env.color;
  ctx.lineCap = 'round';
  for (const l of speedLines(out.width, out.height, v)) {
    ctx.lineWidth = l.width;
    ctx.beginPath();
    ctx.moveTo(l.x1, l.y1);
    ctx.lineTo(l.x2, l.y2);
    ctx.stroke();
  }
  return out;
}

// The filters whose work needs the canvas.
const CANVAS_RUNS = {
  mblur: (src, v) => averageShifts(src, motionOffsets(v)),
  lblur: (src, v) => blurCanvas(averageShifts(src, lensOffsets(v)), v.r * 0.15),
  mosaic,
  cloud: clouds,
  pattern,
  focusLines: (src, v, env) => triangles(src, focusTriangles(src.width, src.height, env.center, v), env),
  speedLines: speed,
  burst: (src, v, env) => triangles(src, burstTriangles(src.width, src.height, env.center, v), env),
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

// id -> {title, fields, run(source canvas, values, env) -> new canvas}. The
// source must not be drawn on afterwards (its pixels are kept).
export const FILTERS = Object.fromEntries(Object.entries(FILTER_DEFS).map(([id, def]) => {
  const run = CANVAS_RUNS[id] || ((src, v, env) => canvasOf(def.pixels(pixelsOf(src), v, env)));
  return [id, { ...def, run }];
}));

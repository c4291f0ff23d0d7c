// Gaussian blur over pixel arrays, as the Filter Effects standard defines it:
// a standard deviation in pixels, transparent black outside the picture,
// colour and alpha blurred together (premultiplied). Below a deviation of 2
// the exact kernel is used; from 2 on, the standard's three box blurs, whose
// cost does not grow with the radius.

// The normalised Gaussian kernel of deviation sigma, radius ceil(3 sigma).
export function gaussianKernel(sigma) {
  const r = Math.max(1, Math.ceil(sigma * 3));
  const k = new Float64Array(2 * r + 1);
  let sum = 0;
  for (let i = -r; i <= r; i++) {
    const w = Math.exp(-(i * i) / (2 * sigma * sigma));
    k[i + r] = w;
    sum += w;
  }
  for (let i = 0; i < k.length; i++) k[i] /= sum;
  return k;
}

// The three boxes of deviation sigma: [left, right] extents of each.
export function boxExtents(sigma) {
  const d = Math.floor((sigma * 3 * Math.sqrt(2 * Math.PI)) / 4 + 0.5);
  if (d % 2 === 1) {
    const r = (d - 1) / 2;
    return [[r, r], [r, r], [r, r]];
  }
  const half = d / 2;
  // two boxes of d centred on the left and right pixel edges, one of d + 1
  return [[half, half - 1], [half - 1, half], [half, half]];
}

// The buffers below hold `len` positions of `lanes` interleaved numbers; a
// pass runs along the positions for every lane at once (a row of RGBA has 4
// lanes, a strip of columns has 4 per column), so memory is read in order.

// One box pass: each output is the mean of `left` positions before, itself
// and `right` after; positions outside count as 0. Running sums keep it
// linear whatever the box size.
function boxPass(src, dst, len, lanes, left, right, sums) {
  const inv = 1 / (left + right + 1);
  sums.fill(0, 0, lanes);
  const first = Math.min(right, len - 1);
  for (let p = 0; p <= first; p++) {
    const s = p * lanes;
    for (let l = 0; l < lanes; l++) sums[l] += src[s + l];
  }
  for (let p = 0; p < len; p++) {
    const o = p * lanes;
    for (let l = 0; l < lanes; l++) dst[o + l] = sums[l] * inv;
    const add = p + right + 1;
    if (add < len) {
      const a = add * lanes;
      for (let l = 0; l < lanes; l++) sums[l] += src[a + l];
    }
    const drop = p - left;
    if (drop >= 0) {
      const d = drop * lanes;
      for (let l = 0; l < lanes; l++) sums[l] -= src[d + l];
    }
  }
}

// One pass of the exact kernel k along the positions.
function kernelPass(src, dst, len, lanes, k) {
  const r = (k.length - 1) / 2;
  for (let p = 0; p < len; p++) {
    const o = p * lanes;
    dst.fill(0, o, o + lanes);
    const lo = Math.max(0, p - r);
    const hi = Math.min(len - 1, p + r);
    for (let q = lo; q <= hi; q++) {
      const w = k[q - p + r];
      const s = q * lanes;
      for (let l = 0; l < lanes; l++) dst[o + l] += src[s + l] * w;
    }
  }
}

// How far the blur reaches on either side: the three boxes pass their
// spill on to the next, so a line is blurred inside a margin this wide (held
// at 0, the transparent outside) and only then cut back to the picture.
function reach(sigma) {
  if (sigma < 2) return 0;
  const boxes = boxExtents(sigma);
  return Math.max(boxes.reduce((n, b) => n + b[0], 0), boxes.reduce((n, b) => n + b[1], 0));
}

// Blurs the positions pad .. pad + len - 1 of buffer a (lanes wide, with
// zeros in the pad positions either side), using b as scratch; returns the
// buffer holding the result at the same positions.
function blurLine(a, b, len, pad, lanes, sigma, sums) {
  if (sigma < 2) {
    kernelPass(a, b, len, lanes, gaussianKernel(sigma));
    return b;
  }
  const full = len + 2 * pad;
  const [p1, p2, p3] = boxExtents(sigma);
  boxPass(a, b, full, lanes, p1[0], p1[1], sums);
  boxPass(b, a, full, lanes, p2[0], p2[1], sums);
  boxPass(a, b, full, lanes, p3[0], p3[1], sums);
  return b;
}

// Columns per vertical strip: enough lanes to stream rows, small enough to stay in cache.
const STRIP = 32;

// Blurs premultiplied float RGBA of w x h in place by a Gaussian of deviation sigma.
export function blurPremultiplied(px, w, h, sigma) {
  if (!(sigma > 0) || !w || !h) return px;
  const pad = reach(sigma);
  const rowA = new Float32Array((w + 2 * pad) * 4);
  const rowB = new Float32Array((w + 2 * pad) * 4);
  const sums = new Float64Array(STRIP * 4);
  for (let y = 0; y < h; y++) {
    const base = y * w * 4;
    rowA.fill(0);
    rowA.set(px.subarray(base, base + w * 4), pad * 4);
    const done = blurLine(rowA, rowB, w, pad, 4, sigma, sums);
    px.set(done.subarray(pad * 4, (pad + w) * 4), base);
  }
  const stripA = new Float32Array((h + 2 * pad) * STRIP * 4);
  const stripB = new Float32Array((h + 2 * pad) * STRIP * 4);
  for (let x0 = 0; x0 < w; x0 += STRIP) {
    const cols = Math.min(STRIP, w - x0);
    const lanes = cols * 4;
    stripA.fill(0);
    for (let y = 0; y < h; y++) {
      const s = (y * w + x0) * 4;
      stripA.set(px.subarray(s, s + lanes), (y + pad) * lanes);
    }
    const done = blurLine(stripA, stripB, h, pad, lanes, sigma, sums);
    for (let y = 0; y < h; y++) {
      px.set(done.subarray((y + pad) * lanes, (y + pad + 1) * lanes), (y * w + x0) * 4);
    }
  }
  return px;
}

// Straight RGBA bytes of w x h blurred by a Gaussian of deviation sigma; new bytes.
export function blurRGBA(data, w, h, sigma) {
  if (!(sigma > 0) || !w || !h) return new Uint8ClampedArray(data);
  const px = new Float32Array(data.length);
  for (let i = 0; i < data.length; i += 4) {
    const a = data[i + 3];
    const f = a / 255;
    px[i] = data[i] * f;
    px[i + 1] = data[i + 1] * f;
    px[i + 2] = data[i + 2] * f;
    px[i + 3] = a;
  }
  blurPremultiplied(px, w, h, sigma);
  const out = new Uint8ClampedArray(data.length);
  for (let i = 0; i < px.length; i += 4) {
    const a = px[i + 3];
    // an alpha that stores as 0 carries no colour
    if (!(a >= 0.5)) continue;
    const f = 255 / a;
    out[i] = px[i] * f;
    out[i + 1] = px[i + 1] * f;
    out[i + 2] = px[i + 2] * f;
    out[i + 3] = a;
  }
  return out;
}

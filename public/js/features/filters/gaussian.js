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
  const addEnd = len - right - 1;
  for (let p = 0; p < len; p++) {
    const o = p * lanes;
    const a = o + (right + 1) * lanes;
    const d = o - left * lanes;
    // one sweep over the lanes per position, in the four cases of the ends
    if (p < addEnd && p >= left) {
      for (let l = 0; l < lanes; l++) {
        const v = sums[l];
        dst[o + l] = v * inv;
        sums[l] = v + src[a + l] - src[d + l];
      }
    } else if (p < addEnd) {
      for (let l = 0; l < lanes; l++) {
        const v = sums[l];
        dst[o + l] = v * inv;
        sums[l] = v + src[a + l];
      }
    } else if (p >= left) {
      for (let l = 0; l < lanes; l++) {
        const v = sums[l];
        dst[o + l] = v * inv;
        sums[l] = v - src[d + l];
      }
    } else {
      for (let l = 0; l < lanes; l++) dst[o + l] = sums[l] * inv;
    }
  }
}

// boxPass for one row of RGBA (four lanes), with the sums in locals.
function boxPass4(src, dst, len, left, right) {
  const inv = 1 / (left + right + 1);
  let s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  const first = Math.min(right, len - 1);
  for (let p = 0; p <= first; p++) {
    const i = p * 4;
    s0 += src[i]; s1 += src[i + 1]; s2 += src[i + 2]; s3 += src[i + 3];
  }
  const addEnd = len - right - 1;
  for (let p = 0; p < len; p++) {
    const o = p * 4;
    dst[o] = s0 * inv; dst[o + 1] = s1 * inv; dst[o + 2] = s2 * inv; dst[o + 3] = s3 * inv;
    if (p < addEnd) {
      const a = o + (right + 1) * 4;
      s0 += src[a]; s1 += src[a + 1]; s2 += src[a + 2]; s3 += src[a + 3];
    }
    if (p >= left) {
      const d = o - left * 4;
      s0 -= src[d]; s1 -= src[d + 1]; s2 -= src[d + 2]; s3 -= src[d + 3];
    }
  }
}

// One pass of the exact kernel k along the positions, summing in `acc`
// (lanes doubles) so that each output is written once.
function kernelPass(src, dst, len, lanes, k, acc) {
  const r = (k.length - 1) / 2;
  for (let p = 0; p < len; p++) {
    acc.fill(0, 0, lanes);
    const lo = Math.max(0, p - r);
    const hi = Math.min(len - 1, p + r);
    for (let q = lo; q <= hi; q++) {
      const w = k[q - p + r];
      const s = q * lanes;
      for (let l = 0; l < lanes; l++) acc[l] += src[s + l] * w;
    }
    const o = p * lanes;
    for (let l = 0; l < lanes; l++) dst[o + l] = acc[l];
  }
}

// kernelPass for one row of RGBA, with the sums in locals.
function kernelPass4(src, dst, len, k) {
  const r = (k.length - 1) / 2;
  for (let p = 0; p < len; p++) {
    let a0 = 0, a1 = 0, a2 = 0, a3 = 0;
    const lo = Math.max(0, p - r);
    const hi = Math.min(len - 1, p + r);
    for (let q = lo; q <= hi; q++) {
      const w = k[q - p + r];
      const s = q * 4;
      a0 += src[s] * w; a1 += src[s + 1] * w; a2 += src[s + 2] * w; a3 += src[s + 3] * w;
    }
    const o = p * 4;
    dst[o] = a0; dst[o + 1] = a1; dst[o + 2] = a2; dst[o + 3] = a3;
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
    const k = gaussianKernel(sigma);
    if (lanes === 4) kernelPass4(a, b, len, k);
    else kernelPass(a, b, len, lanes, k, sums);
    return b;
  }
  const full = len + 2 * pad;
  const [p1, p2, p3] = boxExtents(sigma);
  if (lanes === 4) {
    boxPass4(a, b, full, p1[0], p1[1]);
    boxPass4(b, a, full, p2[0], p2[1]);
    boxPass4(a, b, full, p3[0], p3[1]);
    return b;
  }
  boxPass(a, b, full, lanes, p1[0], p1[1], sums);
  boxPass(b, a, full, lanes, p2[0], p2[1], sums);
  boxPass(a, b, full, lanes, p3[0], p3[1], sums);
  return b;
}

// Columns per vertical strip: enough lanes to stream rows, small enough to stay in cache.
const STRIP = 32;

// Blurs w x h premultiplied RGBA in two directions. `readRow(y, row, at)`
// puts row y's w pixels into `row` from float offset `at`; `writeStrip(x0,
// cols, strip, at)` takes the finished columns x0 .. x0 + cols - 1, rows
// from float offset `at` of `strip`, cols * 4 floats per row. Between the
// two directions the rows wait in `px` (w * h * 4 floats).
function blurBoth(w, h, sigma, px, readRow, writeStrip) {
  const pad = reach(sigma);
  const rowA = new Float32Array((w + 2 * pad) * 4);
  const rowB = new Float32Array((w + 2 * pad) * 4);
  const sums = new Float64Array(STRIP * 4);
  for (let y = 0; y < h; y++) {
    rowA.fill(0, 0, pad * 4);
    rowA.fill(0, (pad + w) * 4);
    readRow(y, rowA, pad * 4);
    const done = blurLine(rowA, rowB, w, pad, 4, sigma, sums);
    px.set(done.subarray(pad * 4, (pad + w) * 4), y * w * 4);
  }
  const stripA = new Float32Array((h + 2 * pad) * STRIP * 4);
  const stripB = new Float32Array((h + 2 * pad) * STRIP * 4);
  for (let x0 = 0; x0 < w; x0 += STRIP) {
    const cols = Math.min(STRIP, w - x0);
    const lanes = cols * 4;
    stripA.fill(0, 0, pad * lanes);
    stripA.fill(0, (pad + h) * lanes);
    // a plain loop: a subarray per row would cost more than the copy itself
    for (let y = 0, o = pad * lanes; y < h; y++) {
      for (let s = (y * w + x0) * 4, end = s + lanes; s < end; s++, o++) stripA[o] = px[s];
    }
    writeStrip(x0, cols, blurLine(stripA, stripB, h, pad, lanes, sigma, sums), pad * lanes);
  }
}

// Blurs premultiplied float RGBA of w x h in place by a Gaussian of deviation sigma.
export function blurPremultiplied(px, w, h, sigma) {
  if (!(sigma > 0) || !w || !h) return px;
  blurBoth(w, h, sigma, px,
    (y, row, at) => row.set(px.subarray(y * w * 4, (y + 1) * w * 4), at),
    (x0, cols, strip, at) => {
      const lanes = cols * 4;
      for (let y = 0, s = at; y < h; y++) {
        for (let o = (y * w + x0) * 4, end = o + lanes; o < end; o++, s++) px[o] = strip[s];
      }
    });
  return px;
}

// Straight RGBA bytes of w x h blurred by a Gaussian of deviation sigma; new bytes.
export function blurRGBA(data, w, h, sigma) {
  if (!(sigma > 0) || !w || !h) return new Uint8ClampedArray(data);
  const out = new Uint8ClampedArray(data.length);
  const px = new Float32Array(data.length);
  const readRow = (y, row, at) => {
    // premultiplied on the way in
    for (let i = y * w * 4, o = at, end = i + w * 4; i < end; i += 4, o += 4) {
      const a = data[i + 3];
      const f = a / 255;
      row[o] = data[i] * f;
      row[o + 1] = data[i + 1] * f;
      row[o + 2] = data[i + 2] * f;
      row[o + 3] = a;
    }
  };
  const writeStrip = (x0, cols, strip, at) => {
    const lanes = cols * 4;
    for (let y = 0; y < h; y++) {
      let s = at + y * lanes;
      for (let o = (y * w + x0) * 4, end = o + lanes; o < end; o += 4, s += 4) {
        const a = strip[s + 3];
        // an alpha that stores as 0 carries no colour
        if (!(a >= 0.5)) continue;
        const f = 255 / a;
        out[o] = strip[s] * f;
        out[o + 1] = strip[s + 1] * f;
        out[o + 2] = strip[s + 2] * f;
        out[o + 3] = a;
      }
    }
  };
  blurBoth(w, h, sigma, px, readRow, writeStrip);
  return out;
}

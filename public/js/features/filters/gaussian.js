// Gaussian blur over pixel arrays, as the Filter Effects standard defines it:
// a standard deviation in pixels, transparent black outside the picture,
// colour and alpha blurred together (premultiplied). Below a deviation of 2
// the exact kernel is used; from 2 on, the standard's three box blurs, whose
// cost does not grow with the radius; from 8 on, bytes are blurred at a
// smaller size and enlarged again (shrinkFor).

// A spread is what the lines and columns blur by: {kernel} (the exact
// weights) or {boxes} ([left, right] extents of boxes run one after another).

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

// The spread of deviation sigma: the exact kernel below 2, the standard's
// three boxes from 2 on.
function spreadOf(sigma) {
  return sigma < 2 ? { kernel: gaussianKernel(sigma) } : { boxes: boxExtents(sigma) };
}

// The variance of a blur by boxes of [left, right] extents, one after another.
function boxesVariance(boxes) {
  return boxes.reduce((v, [l, r]) => v + ((l + r + 1) ** 2 - 1) / 12, 0);
}

// Three centred boxes of odd widths whose variances ((width^2 - 1) / 12
// each) add up closest to v: some of the largest odd width w that three
// times does not pass v, the others of w + 2. Used at a smaller size, where
// the standard's widths (rounded at full size) would round the spread more
// coarsely.
export function boxesOfVariance(v) {
  const one = (n) => (n * n - 1) / 12;
  let w = Math.max(1, Math.floor(Math.sqrt(4 * v + 1)));
  if (w % 2 === 0) w--;
  const off = (wider) => Math.abs((3 - wider) * one(w) + wider * one(w + 2) - v);
  let wider = 0;
  for (let m = 1; m <= 3; m++) if (off(m) < off(wider)) wider = m;
  const r = (w - 1) / 2;
  return [0, 1, 2].map((i) => (i < wider ? [r + 1, r + 1] : [r, r]));
}

// A line is blurred in a scratch buffer of RGBA floats holding the line at
// positions pad .. pad + len - 1 with zeros (the transparent outside) in the
// `pad` positions either side, wide enough for everything the passes reach.
// Rows are blurred one by one this way; the columns are then worked down a
// band of finished rows at a time (columnBlur).

// One box pass for positions from .. to - 1: each output is the mean of `left`
// positions before, itself and `right` after, written `shift` floats further
// on in dst. The running sums stay in locals and the caller's padding keeps
// every read inside the buffer, so the loop has no branch.
function boxPass(src, dst, left, right, from, to, shift = 0) {
  const inv = 1 / (left + right + 1);
  let s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  for (let i = (from - left) * 4, end = (from + right + 1) * 4; i < end; i += 4) {
    s0 += src[i]; s1 += src[i + 1]; s2 += src[i + 2]; s3 += src[i + 3];
  }
  const ahead = (right + 1) * 4;
  const behind = left * 4;
  for (let o = from * 4, end = to * 4; o < end; o += 4) {
    const t = o + shift;
    dst[t] = s0 * inv; dst[t + 1] = s1 * inv; dst[t + 2] = s2 * inv; dst[t + 3] = s3 * inv;
    const a = o + ahead;
    const d = o - behind;
    s0 += src[a] - src[d]; s1 += src[a + 1] - src[d + 1];
    s2 += src[a + 2] - src[d + 2]; s3 += src[a + 3] - src[d + 3];
  }
}

// One pass of the exact kernel k for positions from .. to - 1 (the padding
// covers the kernel's radius).
function kernelPass(src, dst, k, from, to, shift) {
  const r = (k.length - 1) / 2;
  for (let p = from; p < to; p++) {
    let a0 = 0, a1 = 0, a2 = 0, a3 = 0;
    for (let j = 0, s = (p - r) * 4; j < k.length; j++, s += 4) {
      const w = k[j];
      a0 += src[s] * w; a1 += src[s + 1] * w; a2 += src[s + 2] * w; a3 += src[s + 3] * w;
    }
    const o = p * 4 + shift;
    dst[o] = a0; dst[o + 1] = a1; dst[o + 2] = a2; dst[o + 3] = a3;
  }
}

// The blur of one line by a spread: {pad, run(a, b, len, dst, at)} where
// run blurs the line held in a (as above), using b as scratch, and writes the
// len results to dst from float offset at. Each box only computes the
// positions the boxes after it read, so the spill into the margin comes back
// as the standard's transparent outside requires.
function lineBlur(spread) {
  if (spread.kernel) {
    const k = spread.kernel;
    const pad = (k.length - 1) / 2;
    return { pad, run: (a, b, len, dst, at) => kernelPass(a, dst, k, pad, pad + len, at - pad * 4) };
  }
  const [b1, b2, b3] = spread.boxes;
  const pad = Math.max(b1[0] + b2[0] + b3[0], b1[1] + b2[1] + b3[1]);
  return {
    pad,
    run: (a, b, len, dst, at) => {
      boxPass(a, b, b1[0], b1[1], pad - b2[0] - b3[0], pad + len + b2[1] + b3[1]);
      boxPass(b, a, b2[0], b2[1], pad - b3[0], pad + len + b3[1]);
      boxPass(a, dst, b3[0], b3[1], pad, pad + len, at - pad * 4);
    },
  };
}

// The blur down the columns, fed a band of finished rows at a time, top to
// bottom: {reach, down(band, n, stride)} replaces each of the band's n rows
// (w pixels, `stride` floats apart) by the output row `reach` rows above it.
// Only the last few rows of each column are kept between bands, so no copy of
// the whole picture is ever made: a fresh buffer of that size costs more to
// touch than the blur itself.
function columnBlur(spread, w, kit) {
  const lanes = w * 4;
  if (spread.kernel) {
    const k = spread.kernel;
    const n = k.length;
    const ring = scratch(kit, 'ring', Float32Array, n * lanes);
    let q = 0;
    return {
      reach: (n - 1) / 2,
      down(band, rows, stride) {
        for (let row = 0, at = 0; row < rows; row++, at += stride) {
          ring.set(band.subarray(at, at + lanes), (q % n) * lanes);
          q++;
          band.fill(0, at, at + lanes);
          // the oldest row held weighs k[0]
          for (let j = 0; j < n; j++) {
            const from = ((q + j) % n) * lanes;
            const wj = k[j];
            for (let i = 0; i < lanes; i++) band[at + i] += ring[from + i] * wj;
          }
        }
      },
    };
  }
  // three running sums per channel, each box fed by the one before; a box of
  // d keeps its last d inputs to take back the one that leaves it. A column's
  // rings lie together, so a column is worked down with its sums in locals.
  // The rings hold doubles: what a sum takes back is exactly what it added,
  // with no rounding to single precision on the way in and out.
  const [b1, b2, b3] = spread.boxes;
  const d1 = (b1[0] + b1[1] + 1) * 4, d2 = (b2[0] + b2[1] + 1) * 4, d3 = (b3[0] + b3[1] + 1) * 4;
  const inv1 = 4 / d1, inv2 = 4 / d2, inv3 = 4 / d3;
  const per = d1 + d2 + d3;
  const rings = scratch(kit, 'rings', Float64Array, w * per);
  const sums = scratch(kit, 'sums', Float64Array, w * 12);
  let q1 = 0, q2 = 0, q3 = 0; // the ring slots of the next row, in floats
  return {
    reach: b1[1] + b2[1] + b3[1],
    down(band, rows, stride) {
      for (let x = 0; x < w; x++) {
        const e1 = x * per + d1, e2 = e1 + d2, e3 = e2 + d3;
        let p1 = e1 - d1 + q1, p2 = e1 + q2, p3 = e2 + q3;
        const s = x * 12;
        let a0 = sums[s], a1 = sums[s + 1], a2 = sums[s + 2], a3 = sums[s + 3];
        let b0 = sums[s + 4], b1 = sums[s + 5], b2 = sums[s + 6], b3 = sums[s + 7];
        let c0 = sums[s + 8], c1 = sums[s + 9], c2 = sums[s + 10], c3 = sums[s + 11];
        for (let row = 0, i = x * 4; row < rows; row++, i += stride) {
          let v0 = band[i], v1 = band[i + 1], v2 = band[i + 2], v3 = band[i + 3];
          a0 += v0 - rings[p1]; a1 += v1 - rings[p1 + 1]; a2 += v2 - rings[p1 + 2]; a3 += v3 - rings[p1 + 3];
          rings[p1] = v0; rings[p1 + 1] = v1; rings[p1 + 2] = v2; rings[p1 + 3] = v3;
          v0 = a0 * inv1; v1 = a1 * inv1; v2 = a2 * inv1; v3 = a3 * inv1;
          b0 += v0 - rings[p2]; b1 += v1 - rings[p2 + 1]; b2 += v2 - rings[p2 + 2]; b3 += v3 - rings[p2 + 3];
          rings[p2] = v0; rings[p2 + 1] = v1; rings[p2 + 2] = v2; rings[p2 + 3] = v3;
          v0 = b0 * inv2; v1 = b1 * inv2; v2 = b2 * inv2; v3 = b3 * inv2;
          c0 += v0 - rings[p3]; c1 += v1 - rings[p3 + 1]; c2 += v2 - rings[p3 + 2]; c3 += v3 - rings[p3 + 3];
          rings[p3] = v0; rings[p3 + 1] = v1; rings[p3 + 2] = v2; rings[p3 + 3] = v3;
          band[i] = c0 * inv3; band[i + 1] = c1 * inv3; band[i + 2] = c2 * inv3; band[i + 3] = c3 * inv3;
          p1 += 4; if (p1 === e1) p1 -= d1;
          p2 += 4; if (p2 === e2) p2 -= d2;
          p3 += 4; if (p3 === e3) p3 -= d3;
        }
        sums[s] = a0; sums[s + 1] = a1; sums[s + 2] = a2; sums[s + 3] = a3;
        sums[s + 4] = b0; sums[s + 5] = b1; sums[s + 6] = b2; sums[s + 7] = b3;
        sums[s + 8] = c0; sums[s + 9] = c1; sums[s + 10] = c2; sums[s + 11] = c3;
      }
      q1 = (q1 + rows * 4) % d1;
      q2 = (q2 + rows * 4) % d2;
      q3 = (q3 + rows * 4) % d3;
    },
  };
}

// Scratch buffers kept between blurs: a fresh buffer of a few megabytes
// costs more to touch for the first time than a blur takes to fill it. A kit
// holds one buffer per name; a blur takes a kit for its whole run (a blur
// worked in slices may be overtaken by another) and gives it back at the end.
// Buffers above SCRATCH_KEEP numbers are not kept.
const SCRATCH_KEEP = 1 << 22;
const freeKits = [];

function takeKit() {
  return freeKits.pop() || new Map();
}

function giveKit(kit) {
  if (freeKits.length < 2) freeKits.push(kit);
}

// A zeroed Float32Array or Float64Array of n numbers from the kit.
function scratch(kit, name, Type, n) {
  let buf = kit.get(name);
  if (!buf || buf.length < n) {
    buf = new Type(n);
    if (n <= SCRATCH_KEEP) kit.set(name, buf);
    return buf;
  }
  buf = buf.subarray(0, n);
  buf.fill(0);
  return buf;
}

// Rows per band between the two directions.
const BAND = 128;

// Blurs w x h premultiplied RGBA in two directions, a band of rows at a time:
// `readRow(y, row, at)` puts row y's w pixels into `row` from float offset
// `at`; `writeRow(y, buf, at)` takes finished row y (w * 4 floats of buf from
// `at`). Row y is written only after row y has been read, so both may be the
// same picture. A generator: it yields the share done after each band.
function* blurBoth(w, h, spread, readRow, writeRow) {
  const kit = takeKit();
  try {
    yield* blurBands(w, h, spread, readRow, writeRow, kit);
  } finally {
    giveKit(kit);
  }
}

function* blurBands(w, h, spread, readRow, writeRow, kit) {
  const { pad, run } = lineBlur(spread);
  const column = columnBlur(spread, w, kit);
  const reach = column.reach;
  // one spare position: the running sums read one past the last output
  const a = scratch(kit, 'a', Float32Array, (w + 2 * pad + 1) * 4);
  const b = scratch(kit, 'b', Float32Array, a.length);
  // rows a little over a power of two apart, so that going down a column
  // does not keep evicting the same cache sets
  const stride = w * 4 + 16;
  const band = scratch(kit, 'band', Float32Array, BAND * stride);
  for (let y0 = 0; y0 < h + reach; y0 += BAND) {
    const rows = Math.min(BAND, h + reach - y0);
    for (let k = 0; k < rows; k++) {
      if (y0 + k < h) {
        a.fill(0, 0, pad * 4);
        a.fill(0, (pad + w) * 4);
        readRow(y0 + k, a, pad * 4);
        run(a, b, w, band, k * stride);
      } else {
        band.fill(0, k * stride, k * stride + w * 4); // the transparent outside
      }
    }
    column.down(band, rows, stride);
    for (let k = 0; k < rows; k++) {
      if (y0 + k >= reach) writeRow(y0 + k - reach, band, k * stride);
    }
    yield (y0 + rows) / (h + reach);
  }
}

// Runs a generator to its end at once; its return value.
export function drain(steps) {
  for (;;) {
    const r = steps.next();
    if (r.done) return r.value;
  }
}

// Blurs premultiplied float RGBA of w x h in place by a Gaussian of deviation sigma.
export function blurPremultiplied(px, w, h, sigma) {
  if (!(sigma > 0) || !w || !h) return px;
  drain(blurBoth(w, h, spreadOf(sigma),
    (y, row, at) => row.set(px.subarray(y * w * 4, (y + 1) * w * 4), at),
    (y, buf, at) => px.set(buf.subarray(at, at + w * 4), y * w * 4)));
  return px;
}

// Straight RGBA bytes of w x h blurred by a Gaussian of deviation sigma; new bytes.
export function blurRGBA(data, w, h, sigma) {
  return drain(blurRGBASteps(data, w, h, sigma));
}

// blurRGBA as a generator yielding the share done now and then.
export function* blurRGBASteps(data, w, h, sigma) {
  if (!(sigma > 0) || !w || !h) return new Uint8ClampedArray(data);
  const f = shrinkFor(sigma);
  if (f > 1) return yield* blurShrunkSteps(data, w, h, sigma, f);
  const out = new Uint8ClampedArray(data.length);
  const readRow = (y, row, at) => premultiplyRow(data, y * w * 4, w, row, at);
  const writeRow = (y, row, at) => unpremultiplyRow(row, at, w, out, y * w * 4);
  yield* blurBoth(w, h, spreadOf(sigma), readRow, writeRow);
  return out;
}

// n straight RGBA pixels of bytes from byte i, premultiplied into floats from o.
function premultiplyRow(data, i, n, row, o) {
  for (const end = i + n * 4; i < end; i += 4, o += 4) {
    const a = data[i + 3];
    const f = a * (1 / 255);
    row[o] = data[i] * f;
    row[o + 1] = data[i + 1] * f;
    row[o + 2] = data[i + 2] * f;
    row[o + 3] = a;
  }
}

// n premultiplied float pixels from s stored as straight RGBA bytes from o.
function unpremultiplyRow(row, s, n, out, o) {
  for (const end = s + n * 4; s < end; s += 4, o += 4) storeStraight(out, o, row[s], row[s + 1], row[s + 2], row[s + 3]);
}

// One premultiplied pixel stored as straight bytes at out[o].
function storeStraight(out, o, r, g, b, a) {
  // an alpha that stores as 0 carries no colour
  if (!(a >= 0.5)) return;
  const f = 255 / a;
  out[o] = r * f;
  out[o + 1] = g * f;
  out[o + 2] = b * f;
  out[o + 3] = a;
}

// Bytes are blurred at a smaller size when the deviation allows: 1 / f of
// the width and height, so 1 / f^2 of the work, with f = 2 from a deviation
// of 8 and f = 4 from 16, where the blur at the small size still has a
// deviation of about 4 of its pixels. The blurred picture is smooth enough
// there for the shrinking and the linear enlargement to keep every shape
// within a tenth of a pixel of its place and its spread within a few percent
// of the full-size boxes' (the node tests hold both, and the whole to the
// direct convolution).
export function shrinkFor(sigma) {
  return sigma < 8 ? 1 : sigma < 16 ? 2 : 4;
}

// The small picture: pixel X (from 0) is the mean of the f x f pixels from
// f (X - 1), so it has one transparent pixel all round, which the blur
// spills into and the enlargement reads at the edges. Source pixel x lies
// at small position (x + (f + 1) / 2) / f: between X = k + d[j] and the next,
// t[j] of the way, for x = f k + j. The shrinking spreads a pixel as a box
// of f, the enlargement as the variance of its weights: the blur at the
// small size makes up the rest of the full-size boxes' variance.
function* blurShrunkSteps(data, w, h, sigma, f) {
  const out = new Uint8ClampedArray(data.length);
  const sw = Math.ceil(w / f) + 2;
  const sh = Math.ceil(h / f) + 2;
  const phases = { d: [], t: [] };
  let spread = (f * f - 1) / 12;
  for (let j = 0; j < f; j++) {
    const u = (j + (f + 1) / 2) / f;
    phases.d.push(Math.floor(u));
    phases.t.push(u - Math.floor(u));
    spread += (f * f * (u - Math.floor(u)) * (1 - u + Math.floor(u))) / f;
  }
  const boxes = boxesOfVariance((boxesVariance(boxExtents(sigma)) - spread) / (f * f));
  const readRow = (Y, row, at) => shrinkRow(data, w, h, f, Y, row, at, sw);
  yield* blurBoth(sw, sh, { boxes }, readRow, enlarger(w, h, f, phases, out));
  return out;
}

// Small row Y (sw pixels from float `at` of row): the premultiplied means of
// f x f pixels of source rows from f (Y - 1); rows and pixels outside the
// picture are transparent.
function shrinkRow(data, w, h, f, Y, row, at, sw) {
  row.fill(0, at, at + sw * 4);
  const y0 = f * (Y - 1);
  if (y0 < 0) return;
  for (let y = y0; y < Math.min(h, y0 + f); y++) addCells(data, y * w * 4, w, f, row, at + 4);
}

// One source row of bytes from i added to the means of its cells of f pixels
// (the last may be partly outside) in floats from o.
function addCells(data, i, w, f, row, o) {
  const k = 1 / (f * f * 255);
  const ka = 1 / (f * f);
  const whole = Math.floor(w / f);
  for (let X = 0; X <= whole; X++, o += 4) {
    const n = X < whole ? f : w - whole * f;
    let r = 0, g = 0, b = 0, a = 0;
    for (let j = 0; j < n; j++, i += 4) {
      const al = data[i + 3];
      r += data[i] * al;
      g += data[i + 1] * al;
      b += data[i + 2] * al;
      a += al;
    }
    row[o] += r * k;
    row[o + 1] += g * k;
    row[o + 2] += b * k;
    row[o + 3] += a * ka;
  }
}

// The writeRow of a shrunk blur: takes its rows in order and writes the
// source rows that lie between each and the one before into out. Each small
// row is widened once, then mixed into the f rows.
function enlarger(w, h, f, phases, out) {
  let before = new Float64Array(w * 4);
  let now = new Float64Array(w * 4);
  return (Y, buf, at) => {
    [before, now] = [now, before];
    widenRow(buf, at, w, f, phases, now);
    if (Y === 0) return;
    for (let j = 0; j < f; j++) {
      const y = f * (Y - 1 - phases.d[j]) + j;
      if (y >= 0 && y < h) storeMix(before, now, phases.t[j], out, y * w * 4);
    }
  };
}

// A small row from float `at` of buf enlarged to w pixels in row.
function widenRow(buf, at, w, f, { d, t }, row) {
  for (let j = 0; j < f; j++) {
    const tj = t[j];
    const uj = 1 - tj;
    for (let x = j, s = at + d[j] * 4; x < w; x += f, s += 4) {
      const o = x * 4;
      row[o] = buf[s] * uj + buf[s + 4] * tj;
      row[o + 1] = buf[s + 1] * uj + buf[s + 5] * tj;
      row[o + 2] = buf[s + 2] * uj + buf[s + 6] * tj;
      row[o + 3] = buf[s + 3] * uj + buf[s + 7] * tj;
    }
  }
}

// Row a with wb of row b mixed in, stored as straight bytes from out[o].
function storeMix(a, b, wb, out, o) {
  const wa = 1 - wb;
  for (let s = 0; s < a.length; s += 4, o += 4) {
    storeStraight(out, o, a[s] * wa + b[s] * wb, a[s + 1] * wa + b[s + 1] * wb,
      a[s + 2] * wa + b[s + 2] * wb, a[s + 3] * wa + b[s + 3] * wb);
  }
}

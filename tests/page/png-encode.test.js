// The sliced PNG encoder: files that an independent reader (node's zlib and
// CRC) takes back to the same pixels, and the thread given back between
// strips; fed by bands of rows as the picture worker is.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { inflateSync, crc32 } from 'node:zlib';
import { encodePNG, timeSlicer } from '../../public/js/core/png-encode.js';
import { rowBands } from '../../public/js/core/row-bands.js';
import { nextBandRows } from '../../public/js/core/png-worker-client.js';
import { noise as noiseBytes } from './noise-bytes.js';

// Fixed noise of this file's own seed.
const noise = (n, seed = 11) => noiseBytes(n, seed);

// Reads a PNG back: checks signature and every chunk's CRC, then inflates
// the image data and undoes each row's filter (None, Sub, Up).
function readPNG(bytes) {
  const b = Buffer.from(bytes);
  assert.deepEqual([...b.subarray(0, 8)], [137, 80, 78, 71, 13, 10, 26, 10]);
  let at = 8;
  let width = 0, height = 0;
  const idat = [];
  const types = [];
  while (at < b.length) {
    const len = b.readUInt32BE(at);
    const type = b.toString('latin1', at + 4, at + 8);
    const data = b.subarray(at + 8, at + 8 + len);
    assert.equal(b.readUInt32BE(at + 8 + len), crc32(b.subarray(at + 4, at + 8 + len)), `CRC of ${type}`);
    types.push(type);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      assert.deepEqual([...data.subarray(8)], [8, 6, 0, 0, 0]);
    }
    if (type === 'IDAT') idat.push(data);
    at += 12 + len;
  }
  assert.deepEqual(types.filter((t) => t !== 'IDAT'), ['IHDR', 'IEND']);
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * 4;
  const out = new Uint8Array(stride * height);
  for (let y = 0; y < height; y++) {
    const f = raw[y * (stride + 1)];
    for (let i = 0; i < stride; i++) {
      const v = raw[y * (stride + 1) + 1 + i];
      const left = i >= 4 ? out[y * stride + i - 4] : 0;
      const up = y > 0 ? out[(y - 1) * stride + i] : 0;
      out[y * stride + i] = (v + (f === 1 ? left : f === 2 ? up : 0)) & 255;
    }
  }
  return { width, height, rgba: out };
}

const noPause = async () => {};

test('encoded pictures read back to the same pixels', async () => {
  const cases = [
    { name: 'one pixel', w: 1, h: 1 },
    { name: 'one row', w: 37, h: 1 },
    { name: 'one column', w: 1, h: 53 },
    // more rows than one strip
    { name: 'several strips', w: 700, h: 900 },
  ];
  for (const c of cases) {
    const pixels = noise(c.w * c.h * 4, c.w + c.h);
    const read = (y, rows) => pixels.slice(y * c.w * 4, (y + rows) * c.w * 4);
    const png = await encodePNG(c.w, c.h, read, { pause: noPause });
    const back = readPNG(png);
    assert.equal(back.width, c.w, c.name);
    assert.equal(back.height, c.h, c.name);
    assert.deepEqual(back.rgba, pixels, c.name);
  }
});

test('rows are read in strips with the thread given back between them, and async readers work', async () => {
  const w = 1024, h = 1000;
  const reads = [];
  let pauses = 0;
  const png = await encodePNG(
    w,
    h,
    async (y, rows) => {
      reads.push([y, rows]);
      return new Uint8Array(w * rows * 4).fill(y & 255);
    },
    { pause: async () => { pauses++; } },
  );
  assert.ok(reads.length > 1, 'one read for the whole picture');
  assert.equal(reads.reduce((n, [, r]) => n + r, 0), h);
  assert.ok(reads.every(([y], i) => i === 0 || y === reads[i - 1][0] + reads[i - 1][1]), 'strips in order, no gaps');
  assert.ok(pauses >= reads.length);
  assert.equal(readPNG(png).rgba[(h - 1) * w * 4], reads.at(-1)[0] & 255);
});

test('a failing reader fails the encoding', async () => {
  await assert.rejects(
    encodePNG(10, 10, () => { throw new Error('gone'); }, { pause: noPause }),
    /gone/,
  );
});

test('the slicer pauses before a step like the last would carry the work past its budget', async () => {
  let clock = 0;
  let pauses = 0;
  const slice = timeSlicer(25, () => clock, async () => { pauses++; });
  // [clock at the call, pauses so far]: steps of 5 ms go on while another
  // fits (20 + 5 < 25); one of 6 ms at 21 ms would end past 25, so it pauses
  // there instead of after the budget is spent; a step longer than the
  // budget pauses at once.
  const calls = [[5, 0], [10, 0], [15, 0], [21, 1], [22, 1], [30, 1], [40, 2], [70, 3]];
  for (const [t, expected] of calls) {
    clock = t;
    await slice();
    assert.equal(pauses, expected, `at ${t} ms`);
  }
});

test('the bands handed to the picture worker are sized by the time their reads take', () => {
  const width = 4000; // at most 65 rows a band (256K pixels)
  const cases = [
    { name: 'a quick read grows the band at most twofold', rows: 16, ms: 0.5, expected: 32 },
    { name: 'the band never passes its largest size', rows: 60, ms: 1, expected: 65 },
    { name: 'a slow read shrinks the band to fit the time aimed at', rows: 64, ms: 24, expected: 16 },
    { name: 'a very slow read leaves one row', rows: 2, ms: 100, expected: 1 },
    { name: 'a read too quick to measure counts as quick', rows: 10, ms: 0, expected: 20 },
  ];
  for (const c of cases) assert.equal(nextBandRows(c.rows, c.ms, width), c.expected, c.name);
  assert.equal(nextBandRows(1, 0, 1 << 20), 1, 'a row wider than the largest band is still read');
});


// Bands of a height unrelated to the encoder's strips, handed over while it
// already reads, as the picture worker gets them from the page.
test('bands of any height, arriving while the encoder reads, encode the same pixels', async () => {
  const cases = [
    { name: 'bands smaller than a strip', w: 300, h: 700, band: 7 },
    { name: 'bands larger than a strip', w: 300, h: 700, band: 450 },
    { name: 'one band', w: 50, h: 40, band: 40 },
    { name: 'one row a band', w: 1000, h: 90, band: 1 },
  ];
  for (const c of cases) {
    const pixels = noise(c.w * c.h * 4, c.band);
    const rows = rowBands(c.w);
    const png = encodePNG(c.w, c.h, (y, n) => rows.read(y, n), { pause: noPause });
    for (let y = 0; y < c.h; y += c.band) {
      await new Promise((r) => setImmediate(r));
      rows.add(y, pixels.slice(y * c.w * 4, Math.min(c.h, y + c.band) * c.w * 4));
    }
    assert.deepEqual(readPNG(await png).rgba, pixels, c.name);
  }
});

test('bands out of order are refused, and a failure ends a waiting read', async () => {
  const rows = rowBands(2);
  rows.add(0, new Uint8Array(8));
  assert.throws(() => rows.add(3, new Uint8Array(8)), /out of order/);
  const waiting = rows.read(0, 2);
  rows.fail(new Error('cancelled'));
  await assert.rejects(waiting, /cancelled/);
  assert.equal((await rows.read(0, 1)).length, 8, 'rows that came stay readable');
});

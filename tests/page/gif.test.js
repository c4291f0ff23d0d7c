// The GIF encoder: the exact bytes of small files worked out by hand, the
// median cut's order and rounding, and round trips through an independent
// decoder (omggif) for frames that fill the LZW dictionary.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { GifReader } from 'omggif';
import { encodeGIF, quantize, lzw, gifFrameBlock, joinGIF } from '../../public/js/features/gif.js';
import { noise as noiseBytes } from './noise-bytes.js';

// A frame from a list of [r, g, b, a] pixels.
function frame(width, height, pixels) {
  return { width, height, data: Uint8Array.from(pixels.flat()) };
}

// Fixed noise of this file's own seed.
const noise = (n, seed = 7) => noiseBytes(n, seed);

// Decodes every frame with omggif: [{indices, rgba, delay, disposal, transparent}].
function decode(bytes) {
  const reader = new GifReader(Buffer.from(bytes));
  const frames = [];
  for (let i = 0; i < reader.numFrames(); i++) {
    const info = reader.frameInfo(i);
    const rgba = new Uint8Array(reader.width * reader.height * 4);
    reader.decodeAndBlitFrameRGBA(i, rgba);
    frames.push({ info, rgba });
  }
  return { reader, frames };
}

// The RGBA a GIF viewer shows for quantized pixels (index 0 see-through).
function shown({ palette, indices }) {
  const out = new Uint8Array(indices.length * 4);
  indices.forEach((ix, p) => {
    if (ix) out.set([...palette[ix], 255], p * 4);
  });
  return out;
}

test('a 2 x 1 frame of red and see-through is the 808-byte file worked out by hand', () => {
  const bytes = encodeGIF([frame(2, 1, [[255, 0, 0, 255], [0, 0, 0, 0]])], { delay: 13 });
  const table = new Array(768).fill(0);
  table[3] = 0xff;
  const want = [
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
    0x21, 0xf9, 0x04, 0x09, 0x0d, 0x00, 0x00, 0x00,
    0x2c, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x87,
    ...table,
    0x08, 0x05, 0x00, 0x03, 0x00, 0x08, 0x08, 0x00, 0x3b,
  ];
  assert.equal(bytes.length, 808);
  assert.deepEqual(Array.from(bytes), want);
  assert.deepEqual(Array.from(lzw(Uint8Array.of(1, 0))), [0x00, 0x03, 0x00, 0x08, 0x08]);
});

test('quantizing: the worked grey and green example, box order, rounding and the alpha cut', () => {
  const cases = [
    {
      name: 'three grey and one green split on red',
      pixels: [[128, 128, 128, 255], [128, 128, 128, 255], [10, 200, 30, 255], [128, 128, 128, 255]],
      palette: [[0, 0, 0], [8, 206, 25], [132, 132, 132]],
      indices: [2, 2, 1, 2],
    },
    {
      // keys in ascending order are blue 2, green 1, red 1; the first cut is on
      // blue (widest), the stable sort keeps green before red, then red splits them
      name: 'split channel, stable sort and cut place the boxes in order',
      pixels: [[8, 0, 0, 255], [0, 0, 16, 255], [0, 8, 0, 255]],
      palette: [[0, 0, 0], [0, 8, 0], [8, 0, 0], [0, 0, 16]],
      indices: [2, 3, 1],
    },
    {
      name: 'alpha 127 is see-through, 128 opaque with its stored colour',
      pixels: [[10, 20, 30, 127], [200, 100, 50, 128]],
      palette: [[0, 0, 0], [206, 99, 49]],
      indices: [0, 1],
    },
    {
      name: 'a fully see-through frame has entry 0 only',
      pixels: [[0, 0, 0, 0], [255, 255, 255, 0], [9, 9, 9, 100]],
      palette: [[0, 0, 0]],
      indices: [0, 0, 0],
    },
    {
      name: 'one 5-bit colour gives two entries, the mean of its 5-bit value',
      pixels: [[255, 255, 255, 255], [250, 249, 248, 255], [0, 0, 0, 0]],
      palette: [[0, 0, 0], [255, 255, 255]],
      indices: [1, 1, 0],
    },
  ];
  for (const c of cases) {
    const q = quantize(Uint8Array.from(c.pixels.flat()));
    assert.deepEqual(q.palette, c.palette, c.name);
    assert.deepEqual(Array.from(q.indices), c.indices, c.name);
  }
});

test('more than 255 colours share 255 entries and every opaque pixel keeps a non-zero index', () => {
  const n = 64 * 64;
  const data = noise(n * 4, 3);
  for (let p = 0; p < n; p++) data[p * 4 + 3] = p % 7 === 0 ? 0 : 255;
  const { palette, indices } = quantize(data);
  // Pixels that do not start on a 4-byte boundary (read byte by byte) quantize alike.
  const shifted = new Uint8Array(data.length + 1).subarray(1);
  shifted.set(data);
  const again = quantize(shifted);
  assert.deepEqual(again.palette, palette);
  assert.deepEqual(again.indices, indices);
  assert.equal(palette.length, 256);
  assert.deepEqual(palette[0], [0, 0, 0]);
  for (let p = 0; p < n; p++) assert.equal(indices[p] === 0, p % 7 === 0, `pixel ${p}`);
  // Each entry is a mean of 5-bit values on the 8.226 scale, inside the box it stands for.
  for (const rgb of palette) for (const v of rgb) assert.ok(v >= 0 && v <= 255);
  const byEntry = new Map();
  for (let p = 0; p < n; p++) {
    if (!indices[p]) continue;
    const red5 = data[p * 4] >> 3;
    const e = indices[p];
    const [lo, hi] = byEntry.get(e) || [31, 0];
    byEntry.set(e, [Math.min(lo, red5), Math.max(hi, red5)]);
  }
  for (const [e, [lo, hi]] of byEntry) {
    const r = palette[e][0];
    assert.ok(r >= Math.floor(lo * 8.226 + 0.5) && r <= Math.floor(hi * 8.226 + 0.5), `entry ${e}`);
  }
});

test('the loop extension is written only for animations, with the loop count', () => {
  const one = frame(1, 1, [[1, 2, 3, 255]]);
  const netscape = (bytes) => Buffer.from(bytes).indexOf('NETSCAPE2.0');
  const cases = [
    { frames: [one], opts: {}, loopAt: -1 },
    { frames: [one, one], opts: {}, loop: 0 },
    { frames: [one, one, one], opts: { delay: 4 }, loop: 0 },
    { frames: [one, one], opts: { loop: 3 }, loop: 3 },
  ];
  for (const c of cases) {
    const bytes = encodeGIF(c.frames, c.opts);
    const at = netscape(bytes);
    if (c.loopAt === -1) {
      assert.equal(at, -1);
      assert.equal(bytes[13], 0x21); // the control extension follows the screen descriptor
      assert.equal(bytes[14], 0xf9);
      continue;
    }
    assert.equal(at, 16);
    assert.deepEqual(Array.from(bytes.subarray(13, 16)), [0x21, 0xff, 0x0b]);
    assert.deepEqual(Array.from(bytes.subarray(27, 32)), [0x03, 0x01, c.loop, 0, 0x00]);
    const { reader, frames } = decode(bytes);
    assert.equal(reader.numFrames(), c.frames.length);
    assert.equal(reader.loopCount(), c.loop);
    for (const f of frames) {
      assert.equal(f.info.delay, c.opts.delay ?? 10);
      assert.equal(f.info.disposal, 2);
      assert.equal(f.info.transparent_index, 0);
    }
  }
  assert.throws(() => encodeGIF([]), /at least one frame/);
});

test('frames that fill the LZW dictionary decode to exactly the quantized pixels', () => {
  // Sizes around the width steps (512, 1024, 2048 codes) and far past the
  // first full dictionary, where the clear code is written at 12 bits.
  const sizes = [[1, 1], [17, 15], [40, 13], [33, 31], [64, 48], [200, 150]];
  for (const [w, h] of sizes) {
    const data = noise(w * h * 4, w * 131 + h);
    for (let p = 0; p < w * h; p++) if (data[p * 4 + 3] < 40) data[p * 4 + 3] = 0;
    const f = { width: w, height: h, data };
    const bytes = encodeGIF([f, f], { delay: 7 });
    const { frames } = decode(bytes);
    const want = shown(quantize(data));
    for (const got of frames) assert.deepEqual(got.rgba, want, `${w} x ${h}`);
  }
  // Smoothly varied pictures compress into long codes and also fill it.
  const w = 300;
  const h = 200;
  const data = new Uint8Array(w * h * 4);
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) {
      data.set([x & 255, (y * 3) & 255, (x * y) & 255, 255], (y * w + x) * 4);
    }
  }
  const codes = lzw(quantize(data).indices);
  assert.ok(codes.length * 8 / 12 > 2 * 3838, 'the stream holds at least two full dictionaries');
  assert.deepEqual(decode(encodeGIF([{ width: w, height: h, data }])).frames[0].rgba, shown(quantize(data)));
});

test('a compressed stream of exactly 255·k bytes ends with a full sub-block and the terminator', () => {
  // Look for a strip whose stream length is a multiple of 255.
  let found = null;
  for (let w = 300; w < 4000 && !found; w++) {
    const data = noise(w * 4, 11);
    for (let p = 0; p < w; p++) data[p * 4 + 3] = 255;
    const len = lzw(quantize(data).indices).length;
    if (len % 255 === 0) found = { width: w, height: 1, data, len };
  }
  assert.ok(found, 'some strip gives a stream of 255·k bytes');
  const block = gifFrameBlock(found, 10);
  const k = found.len / 255;
  // control ext. 8, descriptor 10, table 768, min code size 1, k sub-blocks, terminator
  assert.equal(block.length, 8 + 10 + 768 + 1 + k * 256 + 1);
  const lastLen = block.length - 1 - 256;
  assert.equal(block[lastLen], 255);
  assert.equal(block[block.length - 1], 0x00);
  const bytes = encodeGIF([found]);
  assert.deepEqual(decode(bytes).frames[0].rgba, shown(quantize(found.data)));
});

test('frame blocks made one by one join into the same file as encodeGIF', () => {
  const frames = [0, 1, 2].map((s) => ({ width: 20, height: 10, data: noise(800, s + 1) }));
  const blocks = frames.map((f) => gifFrameBlock(f, 8));
  assert.deepEqual(joinGIF(20, 10, blocks), encodeGIF(frames, { delay: 8 }));
  assert.deepEqual(joinGIF(20, 10, blocks.slice(0, 1)), encodeGIF(frames.slice(0, 1), { delay: 8 }));
});

// GIF89a encoder: one 256-entry local colour table per frame from a median
// cut on 5-bit colour, index 0 kept for see-through pixels, variable-width
// LZW. Pure: typed arrays in, bytes out; no DOM, so node tests and benchmarks
// load it as it is.
//
// The same frames and options always give the same bytes. A frame is turned
// into its block (control extension, descriptor, colour table, data) on its
// own, so callers may encode frames one at a time and join them later
// (joinGIF) with the very bytes encodeGIF writes.

const ALPHA_CUT = 128;     // alpha below this is see-through
const KEY_COUNT = 32768;   // 5 bits per channel
const NO_KEY = 0xffff;     // the key slot of a see-through pixel
const LITTLE_ENDIAN = new Uint8Array(Uint32Array.of(1).buffer)[0] === 1;
const MAX_BOXES = 255;     // palette entries besides the see-through one
const LEVEL = 8.226;       // 5-bit channel value to 8 bits (31 gives 255)
const CLEAR = 256;
const END = 257;
const FIRST_FREE = 258;
const MAX_CODE = 4096;
const HASH_SIZE = 8192;    // open-addressing dictionary, at most 3838 entries
const SUB_BLOCK = 255;
const FRAME_FIXED = 8 + 10 + 768 + 1 + 1; // control ext., descriptor, table, min code size, terminator

// Work arrays kept from one frame to the next: a time-lapse encodes a frame
// at every change, and in the browser making these anew for each small frame
// cost more than the encoding itself. The histogram is all zero between calls.
const hist = new Uint32Array(KEY_COUNT);
const metKeys = new Int32Array(KEY_COUNT);
const keyToIndex = new Uint8Array(NO_KEY + 1);
const hashKeys = new Int32Array(HASH_SIZE);
const hashCodes = new Int16Array(HASH_SIZE);

// Channel value (0..31) of a key along channel c (0 red, 1 green, 2 blue).
function channelOf(key, c) {
  return (key >> (10 - 5 * c)) & 31;
}

// Splits keys[start, end) of a box whose count is total into two runs and
// returns the first index of the upper run. Reorders the run in place by the
// widest channel with a stable counting sort.
function splitBox(keys, start, end, total, hist, scratch) {
  const lo = [31, 31, 31];
  const hi = [0, 0, 0];
  for (let i = start; i < end; i++) {
    const k = keys[i];
    for (let c = 0; c < 3; c++) {
      const v = channelOf(k, c);
      if (v < lo[c]) lo[c] = v;
      if (v > hi[c]) hi[c] = v;
    }
  }
  let axis = 0;
  for (let c = 1; c < 3; c++) if (hi[c] - lo[c] > hi[axis] - lo[axis]) axis = c;
  // Stable counting sort on the 32 values of the split channel.
  const shift = 10 - 5 * axis;
  const bucket = new Int32Array(33);
  for (let i = start; i < end; i++) bucket[((keys[i] >> shift) & 31) + 1]++;
  for (let v = 1; v < 33; v++) bucket[v] += bucket[v - 1];
  for (let i = start; i < end; i++) {
    const k = keys[i];
    scratch[bucket[(k >> shift) & 31]++] = k;
  }
  keys.set(scratch.subarray(0, end - start), start);
  // The cut follows the first key where the running count reaches half.
  let sum = 0;
  for (let i = start; i < end - 1; i++) {
    sum += hist[keys[i]];
    if (sum >= total / 2) return i + 1;
  }
  return end - 1;
}

// Median cut of one frame: {palette: [[r, g, b], ...], indices: Uint8Array}.
// rgba holds straight RGBA bytes, 4 per pixel. Entry 0 is black and stands
// for the pixels with alpha below 128.
export function quantize(rgba) {
  const n = rgba.length >> 2;
  const pixelKeys = new Uint16Array(n); // NO_KEY for see-through pixels
  let used = 0;            // distinct keys, in metKeys in the order first met
  if (LITTLE_ENDIAN && rgba.byteOffset % 4 === 0) {
    // One 32-bit read per pixel: red in the low byte, alpha in the high one.
    const words = new Uint32Array(rgba.buffer, rgba.byteOffset, n);
    for (let p = 0; p < n; p++) {
      const v = words[p];
      if (v >>> 24 < ALPHA_CUT) {
        pixelKeys[p] = NO_KEY;
      } else {
        const key = ((v & 0xf8) << 7) | ((v >>> 6) & 0x3e0) | ((v >>> 19) & 0x1f);
        pixelKeys[p] = key;
        if (hist[key]++ === 0) metKeys[used++] = key;
      }
    }
  } else {
    for (let p = 0, i = 0; p < n; p++, i += 4) {
      if (rgba[i + 3] < ALPHA_CUT) {
        pixelKeys[p] = NO_KEY;
      } else {
        const key = ((rgba[i] & 0xf8) << 7) | ((rgba[i + 1] & 0xf8) << 2) | (rgba[i + 2] >> 3);
        pixelKeys[p] = key;
        if (hist[key]++ === 0) metKeys[used++] = key;
      }
    }
  }
  // Keys in increasing order, so that the same frame always gives the same
  // bytes. A small frame has few: sorting them costs less than scanning all
  // 32768 slots of the histogram.
  let keys;
  if (used * 16 < KEY_COUNT) {
    keys = metKeys.slice(0, used).sort();
  } else {
    keys = new Int32Array(used);
    for (let k = 0, j = 0; k < KEY_COUNT; k++) if (hist[k]) keys[j++] = k;
  }

  // Boxes are runs of keys: parallel lists of start, end and count, in order.
  const starts = [0];
  const ends = [used];
  let total = 0;
  for (let j = 0; j < used; j++) total += hist[keys[j]];
  const counts = [total];
  const scratch = new Int32Array(used);
  while (starts.length < MAX_BOXES) {
    let pick = -1;
    for (let b = 0; b < starts.length; b++) {
      if (ends[b] - starts[b] > 1 && (pick < 0 || counts[b] > counts[pick])) pick = b;
    }
    if (pick < 0) break;
    const s = starts[pick];
    const e = ends[pick];
    const cut = splitBox(keys, s, e, counts[pick], hist, scratch);
    let lower = 0;
    for (let j = s; j < cut; j++) lower += hist[keys[j]];
    starts.splice(pick, 1, s, cut);
    ends.splice(pick, 1, cut, e);
    counts.splice(pick, 1, lower, counts[pick] - lower);
  }

  const palette = [[0, 0, 0]];
  const map = keyToIndex; // every key of this frame is set below
  for (let b = 0; b < starts.length; b++) {
    if (ends[b] === starts[b]) continue; // the one empty box of a see-through frame
    const sums = [0, 0, 0];
    for (let j = starts[b]; j < ends[b]; j++) {
      const k = keys[j];
      const c = hist[k];
      sums[0] += (k >> 10) * c;
      sums[1] += ((k >> 5) & 31) * c;
      sums[2] += (k & 31) * c;
      map[k] = palette.length;
    }
    palette.push(sums.map((s) => Math.floor((s / counts[b]) * LEVEL + 0.5)));
  }

  const indices = new Uint8Array(n);
  map[NO_KEY] = 0;
  for (let p = 0; p < n; p++) indices[p] = map[pixelKeys[p]];
  for (let j = 0; j < used; j++) hist[keys[j]] = 0;
  return { palette, indices };
}

// Variable-width LZW of 8-bit indices as GIF stores it: codes from 9 to 12
// bits packed least significant bit first, a clear code first and whenever
// the dictionary is full, the end code last.
export function lzw(indices) {
  const n = indices.length;
  const clears = Math.ceil(n / (MAX_CODE - FIRST_FREE)) + 2;
  const out = new Uint8Array(Math.ceil(((n + clears + 2) * 12) / 8) + 2);
  let pos = 0;
  let bits = 0;    // bits waiting, below 8 between codes
  let nbits = 0;
  let width = 9;
  const put = (code) => {
    bits |= code << nbits;
    nbits += width;
    while (nbits >= 8) {
      out[pos++] = bits & 255;
      bits >>>= 8;
      nbits -= 8;
    }
  };
  // Dictionary (prefix * 256 + index) -> code, open addressing.
  hashKeys.fill(-1);
  let next = FIRST_FREE;

  put(CLEAR);
  if (n === 0) {
    put(END);
    if (nbits > 0) out[pos++] = bits & 255;
    return out.slice(0, pos);
  }
  let prefix = indices[0];
  for (let i = 1; i < n; i++) {
    const k = indices[i];
    const key = (prefix << 8) | k;
    let h = (Math.imul(key, 0x9e3779b1) >>> 19) & (HASH_SIZE - 1);
    let at = hashKeys[h];
    while (at !== key && at >= 0) {
      h = (h + 1) & (HASH_SIZE - 1);
      at = hashKeys[h];
    }
    if (at === key) {
      prefix = hashCodes[h];
      continue;
    }
    // put(prefix), written out: this is the hot path
    bits |= prefix << nbits;
    nbits += width;
    while (nbits >= 8) {
      out[pos++] = bits & 255;
      bits >>>= 8;
      nbits -= 8;
    }
    if (next === MAX_CODE) {
      put(CLEAR);
      hashKeys.fill(-1);
      width = 9;
      next = FIRST_FREE;
    } else {
      if (next >= 1 << width) width++;
      hashKeys[h] = key;
      hashCodes[h] = next++;
    }
    prefix = k;
  }
  put(prefix);
  put(END);
  if (nbits > 0) out[pos++] = bits & 255;
  return out.slice(0, pos);
}

// The bytes of one frame: control extension (disposal 2, index 0
// see-through), descriptor, 256-entry colour table, the LZW data in
// sub-blocks of 255 and the terminator. delay is in hundredths of a second.
export function gifFrameBlock(frame, delay = 10) {
  const { width, height } = frame;
  const { palette, indices } = quantize(frame.data);
  const data = lzw(indices);
  const blocks = Math.ceil(data.length / SUB_BLOCK);
  const out = new Uint8Array(FRAME_FIXED + data.length + blocks);
  out.set([0x21, 0xf9, 0x04, 0x09, delay & 255, (delay >> 8) & 255, 0x00, 0x00,
    0x2c, 0, 0, 0, 0, width & 255, (width >> 8) & 255, height & 255, (height >> 8) & 255, 0x87]);
  let pos = 18;
  for (let e = 0; e < 256; e++, pos += 3) {
    const rgb = palette[e];
    if (rgb) { out[pos] = rgb[0]; out[pos + 1] = rgb[1]; out[pos + 2] = rgb[2]; }
  }
  out[pos++] = 0x08;
  for (let i = 0; i < data.length; i += SUB_BLOCK) {
    const piece = data.subarray(i, i + SUB_BLOCK);
    out[pos++] = piece.length;
    out.set(piece, pos);
    pos += piece.length;
  }
  out[pos] = 0x00;
  return out;
}

// The file's opening: signature, logical screen of width x height without a
// global table, and the loop extension when there is more than one frame.
export function gifHeader(width, height, frameCount, loop = 0) {
  const head = [0x47, 0x49, 0x46, 0x38, 0x39, 0x61,
    width & 255, (width >> 8) & 255, height & 255, (height >> 8) & 255, 0x00, 0x00, 0x00];
  if (frameCount > 1) {
    head.push(0x21, 0xff, 0x0b, ...Array.from('NETSCAPE2.0', (ch) => ch.charCodeAt(0)),
      0x03, 0x01, loop & 255, (loop >> 8) & 255, 0x00);
  }
  return Uint8Array.from(head);
}

// A whole file from frame blocks made by gifFrameBlock, in order.
export function joinGIF(width, height, blocks, loop = 0) {
  const head = gifHeader(width, height, blocks.length, loop);
  let size = head.length + 1;
  for (const b of blocks) size += b.length;
  const out = new Uint8Array(size);
  out.set(head);
  let pos = head.length;
  for (const b of blocks) {
    out.set(b, pos);
    pos += b.length;
  }
  out[pos] = 0x3b;
  return out;
}

// The GIF file of frames ({width, height, data} with straight RGBA bytes; all
// of the first frame's size), each shown delay hundredths of a second, an
// animation looping loop times (0: forever).
export function encodeGIF(frames, { delay = 10, loop = 0 } = {}) {
  if (!frames || !frames.length) throw new Error('A GIF needs at least one frame');
  const { width, height } = frames[0];
  return joinGIF(width, height, frames.map((f) => gifFrameBlock(f, delay)), loop);
}

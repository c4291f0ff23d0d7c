// Decodes plain base64 text as its bytes arrive, in pieces of any size: a
// project's pictures are decoded while the file is still downloading, and
// the text never becomes a string. Whole groups of four characters go
// through four lookup tables in one step; the rest (a group split between
// pieces, the padding at the end) one character at a time. Only the
// alphabet and "=" padding at the very end are plain base64: anything else
// (white space, escapes, padding inside) makes end() answer null. Pure.

const EQUALS = 61;
const BAD = 1 << 24; // in a table: the character is not in the alphabet
const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
const VALUE = new Int8Array(256).fill(-1);
// the bits each character puts into its group of three bytes, by its place in the group
const AT = [18, 12, 6, 0].map((shift) => {
  const t = new Int32Array(256).fill(BAD);
  for (let v = 0; v < 64; v++) t[ALPHABET.charCodeAt(v)] = v << shift;
  return t;
});
for (let v = 0; v < 64; v++) VALUE[ALPHABET.charCodeAt(v)] = v;
const [A0, A1, A2, A3] = AT;

const BLOCK = 1 << 20; // bytes of each block of the decoded bytes

// A decoder. push(bytes) takes the next piece of the text; end() answers
// the bytes as a list of blocks (to be joined or put in a Blob as they
// are: growing one buffer copied it again and again), or null when the
// text was not plain base64.
export function base64Stream() {
  const blocks = [];
  let out = new Uint8Array(0);
  let o = 0;
  let acc = 0, k = 0, pad = 0; // a group begun one character at a time
  let bad = false;

  // room for n more bytes in the block being filled
  const room = (n) => {
    if (o + n <= out.length) return;
    if (o) blocks.push(out.subarray(0, o));
    out = new Uint8Array(Math.max(BLOCK, n));
    o = 0;
  };

  // one character outside the whole groups; false once the text is not plain
  const step = (c) => {
    const v = VALUE[c];
    if (v < 0) {
      if (c === EQUALS) pad++;
      else bad = true;
      return !bad;
    }
    if (pad) { bad = true; return false; }
    acc = (acc << 6) | v;
    if (++k === 4) {
      room(3);
      out[o++] = acc >> 16;
      out[o++] = (acc >> 8) & 255;
      out[o++] = acc & 255;
      acc = 0;
      k = 0;
    }
    return true;
  };

  function push(bytes) {
    if (bad) return;
    const n = bytes.length;
    let i = 0;
    while (i < n && (k !== 0 || pad !== 0)) if (!step(bytes[i++])) return;
    const whole = i + ((n - i) & ~3);
    while (i < whole) {
      room(3);
      // the groups that fit in this block
      const last = Math.min(whole, i + Math.floor((out.length - o) / 3) * 4);
      const b = bytes;
      const to = out;
      let w = o;
      for (; i < last; i += 4) {
        const v = A0[b[i]] | A1[b[i + 1]] | A2[b[i + 2]] | A3[b[i + 3]];
        if (v & BAD) break; // padding or a fault: taken one at a time below
        to[w] = v >> 16;
        to[w + 1] = (v >> 8) & 255;
        to[w + 2] = v & 255;
        w += 3;
      }
      o = w;
      if (i < last) break;
    }
    for (; i < n; i++) if (!step(bytes[i])) return;
  }

  function end() {
    if (bad || k === 1 || pad > 2 || (pad && (k + pad) % 4 !== 0)) return null;
    room(2);
    if (k === 2) out[o++] = acc >> 4;
    if (k === 3) {
      out[o++] = acc >> 10;
      out[o++] = (acc >> 2) & 255;
    }
    if (o) blocks.push(out.subarray(0, o));
    return blocks;
  }

  return { push, end };
}


import test from 'node:test';
import assert from 'node:assert/strict';
import { projectScanner, markedPicture, PICTURE_MIN } from '../../public/js/core/project-scan.js';
import { base64Stream } from '../../public/js/core/base64-stream.js';

const NONCE = 'n1';
const bytesOf = (n, seed) => Uint8Array.from({ length: n }, (_, i) => (i * 31 + seed * 7) & 255);
const url = (bytes, type = 'image/png') => `data:${type};base64,` + Buffer.from(bytes).toString('base64');
const big = bytesOf(PICTURE_MIN * 2, 1);
const other = bytesOf(PICTURE_MIN * 2 + 1, 2);

// Scans `text` fed in pieces of `step` bytes; returns the parsed structure
// with each marker replaced by {type, bytes} of its picture.
function scan(text, step) {
  const all = Buffer.from(text, 'utf8');
  const pictures = [];
  const s = projectScanner({ nonce: NONCE, onPicture: (n, type, bytes) => { pictures[n] = { type, bytes: Buffer.concat(bytes).toString('hex') }; } });
  for (let i = 0; i < all.length; i += step) s.feed(new Uint8Array(all.subarray(i, i + step)));
  const put = (v) => {
    if (Array.isArray(v)) return v.map(put);
    if (v && typeof v === 'object') return Object.fromEntries(Object.entries(v).map(([k, x]) => [k, put(x)]));
    const n = markedPicture(v, NONCE);
    return n >= 0 ? pictures[n] : v;
  };
  return { data: put(JSON.parse(s.finish())), taken: pictures.length };
}

// What the scan should give: the file parsed, base64 "png" data URLs as their bytes.
const expected = (obj) => JSON.parse(JSON.stringify(obj), (k, v) => (k === 'png' && typeof v === 'string' && v.length >= PICTURE_MIN && /^data:[^,\\]*;base64,[A-Za-z0-9+/]*=*$/.test(v)
  ? { type: v.slice(5, v.indexOf(';')), bytes: Buffer.from(v.slice(v.indexOf(',') + 1), 'base64').toString('hex') } : v));

test('pictures are taken out of "png" members and the rest parses as the whole file does, however the bytes arrive', () => {
  const cases = [
    ['a written project', { thumb: url(other, 'image/jpeg'), width: 3, height: 2, layers: [{ name: 'a', png: url(big) }, { name: 'b', png: url(other) }] }, 2],
    ['names that look like keys, quotes and escapes, non-ASCII text', {
      layers: [{ name: 'png', png: url(big) }, { name: '"png":"x\\" é 漢 \u2028', png: url(other) }], note: { png: 'short' },
    }, 2],
    ['"png" as a value, or under an escaped key, is not taken', { layers: [{ name: 'png', p: url(big), 'pn\\g': url(big) }] }, 0],
    ['pictures not in plain base64 stay as they were', {
      layers: [{ png: 'data:image/png,' + 'x'.repeat(PICTURE_MIN) }, { png: url(big).replace('/', '\\/') }, { png: url(big) + '!' }, { png: '' }, { png: 7 }],
    }, 0],
    ['padding: none, one and two', { layers: [1, 2, 3].map((k) => ({ png: url(bytesOf(PICTURE_MIN + k, k)) })) }, 3],
  ];
  for (const [what, obj, taken] of cases) {
    for (const text of [JSON.stringify(obj), JSON.stringify(obj, null, 2)]) {
      for (const step of [1, 3, 7, 64, 1 << 20]) {
        const got = scan(text, step);
        assert.deepEqual(got.data, expected(obj), `${what}, pieces of ${step}`);
        assert.equal(got.taken, taken, `${what}, pieces of ${step}`);
      }
    }
  }
});

test('a file cut short or broken fails to parse as the whole file would', () => {
  const text = JSON.stringify({ width: 2, layers: [{ name: 'a', png: url(big) }] });
  for (const cut of [10, text.indexOf('base64') + 40, text.length - 3, text.length - 1]) {
    assert.throws(() => scan(text.slice(0, cut), 5), SyntaxError, `cut at ${cut}`);
  }
  assert.throws(() => scan(text.replace('"layers"', 'layers'), 64), SyntaxError);
});

// The text fed in pieces cut at `cuts` (offsets), through one decoder.
function decodeIn(text, cuts) {
  const d = base64Stream();
  let at = 0;
  for (const cut of [...cuts, text.length]) {
    d.push(text.subarray(at, cut));
    at = cut;
  }
  const out = d.end();
  return out && Array.from(Buffer.concat(out));
}

test('base64 bytes: every tail, cut anywhere, and the faults that are refused', () => {
  for (let n = 0; n < 12; n++) {
    const b = bytesOf(n, n);
    const text = Buffer.from(Buffer.from(b).toString('base64'));
    for (let a = 0; a <= text.length; a++) {
      for (const cuts of [[a], [a, Math.min(text.length, a + 1)], [a, Math.min(text.length, a + 3)]]) {
        assert.deepEqual(decodeIn(text, cuts), Array.from(b), `${n} bytes cut at ${cuts}`);
      }
    }
  }
  const bads = ['A', 'AA=A', 'AAA==', 'A===', 'AB C', 'AB\nC', 'AB\u00e9C', 'AAAA=', 'AA==AAAA', 'AAAAAAA!', 'AAAA\\AAA'];
  for (const bad of bads) {
    const text = Buffer.from(bad);
    for (let a = 0; a <= text.length; a++) assert.equal(decodeIn(text, [a]), null, `${JSON.stringify(bad)} cut at ${a}`);
  }
});

test('base64 bytes: a long text decodes as node decodes it, in pieces of any size', () => {
  const b = bytesOf(3 * (1 << 20) + 5, 5); // more than one block
  const text = Buffer.from(Buffer.from(b).toString('base64'));
  for (const step of [3, 4096, 65537, text.length]) {
    const d = base64Stream();
    for (let i = 0; i < text.length; i += step) d.push(text.subarray(i, i + step));
    assert.deepEqual(Buffer.concat(d.end()), Buffer.from(b), `pieces of ${step}`);
  }
});

// Palette files: swatch (.aco), GIMP palette text and JSON read into palette
// records, the .aco and JSON files written (read back by a parser written here
// from the swatch format's published layout), the refusals, and the palette
// picked from a picture's colours.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  readPalette, acoBytes, acoBlob, paletteJsonText, paletteFileName,
  ACO_SHORT, NO_COLOURS, NOT_A_PALETTE, TOO_LARGE, PALETTE_FILE_MAX,
} from '../../public/js/ui/palette-files.js';
import { canvasColours, sampleSize } from '../../public/js/ui/canvas-palette.js';

const text = (s) => new TextEncoder().encode(s);

// A swatch file from 16-bit words, big-endian.
function words(...ws) {
  const out = new Uint8Array(ws.length * 2);
  ws.forEach((w, i) => { out[2 * i] = w >> 8; out[2 * i + 1] = w & 255; });
  return out;
}

// The swatch format's published layout, read without the page's code: a
// version word, a count word, then per colour a colour-space word and four
// value words, all unsigned big-endian. RGB values run 0..65535.
function independentAco(bytes) {
  const dv = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const version = dv.getUint16(0);
  const count = dv.getUint16(2);
  const entries = [];
  for (let i = 0; i < count; i++) {
    const o = 4 + i * 10;
    entries.push({ space: dv.getUint16(o), w: [dv.getUint16(o + 2), dv.getUint16(o + 4), dv.getUint16(o + 6), dv.getUint16(o + 8)] });
  }
  return { version, count, entries, rest: bytes.byteLength - (4 + count * 10) };
}

const many = (k) => Array.from({ length: k }, (_, i) => `${i % 256} ${(i * 7) % 256} 9`).join('\n');

test('palette files read into palette records', () => {
  const cases = [
    { why: 'the red swatch file', file: 'red.aco', bytes: words(1, 1, 0, 0xffff, 0, 0, 0), name: 'red', colors: ['#ff0000'] },
    { why: 'a grey of 5000 is 127.5, rounded up', file: 'g.ACO', bytes: words(1, 1, 8, 5000, 0, 0, 0), name: 'g', colors: ['#808080'] },
    {
      why: 'other colour spaces are skipped and only the first section is read',
      file: 'two.sections.aco',
      bytes: words(1, 2, 2, 100, 200, 300, 400, 0, 0x1010, 0x2020, 0x3030, 0, 2, 2, 0, 0, 0, 0, 0),
      name: 'two.sections', colors: ['#102030'],
    },
    {
      why: 'a GIMP palette with names, comments, blank lines and carriage returns',
      file: 'p.gpl',
      bytes: text('GIMP Palette\r\nName: First\r\nColumns: 4\r\n# a comment 1 2 3\r\n\r\n 12 200   7\twith a name\r\n300 0 0 overflow\r\nName:   Dusk\r\n1 2\r\n'),
      name: 'Dusk', colors: ['#0cc807', '#ff0000'],
    },
    { why: 'any other extension is GIMP text', file: 'colours.txt', bytes: text('0 0 0\n255 255 255 white\n'), name: 'colours', colors: ['#000000', '#ffffff'] },
    {
      why: 'a bare JSON list is named after the file and keeps only six-digit colours',
      file: 'My set.json',
      bytes: text('["#ff0000", "#abc", "red", 12, "#AbCdEf", "#1234567", null]'),
      name: 'My set', colors: ['#ff0000', '#AbCdEf'],
    },
    { why: 'a JSON object with a name', file: 'x.json', bytes: text('{"name": "Sea", "colors": ["#001122"]}'), name: 'Sea', colors: ['#001122'] },
    { why: 'a JSON object with an empty name', file: 'x.json', bytes: text('{"name": "  ", "colors": ["#001122"]}'), name: 'x', colors: ['#001122'] },
    { why: 'names are cut to 40 characters', file: `${'n'.repeat(50)}.gpl`, bytes: text('1 1 1'), name: 'n'.repeat(40), colors: ['#010101'] },
  ];
  for (const c of cases) {
    assert.deepEqual(readPalette(c.file, c.bytes), { name: c.name, colors: c.colors }, c.why);
  }
});

test('500 colours keep the first 300, duplicates included', () => {
  const got = readPalette('big.gpl', text(many(500)));
  assert.equal(got.colors.length, 300);
  assert.deepEqual(got.colors.slice(0, 2), ['#000009', '#010709']);
  assert.equal(got.colors[256], '#000009', 'the repeat of the first colour stays');
  const aco = readPalette('big.aco', acoBytes(Array.from({ length: 500 }, () => '#102030')));
  assert.equal(aco.colors.length, 300);
});

test('files that cannot be read are refused with a message', () => {
  const cases = [
    { why: 'count says two colours, one is there', file: 'cut.aco', bytes: words(1, 2, 0, 1, 2, 3, 0), message: ACO_SHORT },
    { why: 'no room for the count', file: 'tiny.aco', bytes: new Uint8Array([0, 1, 0]), message: ACO_SHORT },
    { why: 'a count of 65535 in a short file', file: 'huge.aco', bytes: words(1, 0xffff, 0, 1, 2, 3, 0), message: ACO_SHORT },
    { why: 'only colour spaces that are skipped', file: 'cmyk.aco', bytes: words(1, 1, 2, 1, 2, 3, 4), message: NO_COLOURS },
    { why: 'text without colour lines', file: 'empty.gpl', bytes: text('GIMP Palette\nName: x\n'), message: NO_COLOURS },
    { why: 'a JSON value that is no list', file: 'obj.json', bytes: text('{"a": 1}'), message: NOT_A_PALETTE },
    { why: 'colors that is no list', file: 'obj.json', bytes: text('{"colors": "#ffffff"}'), message: NOT_A_PALETTE },
    { why: 'a list of nothing usable', file: 'none.json', bytes: text('["#fff"]'), message: NO_COLOURS },
    { why: 'more bytes than any palette needs', file: 'big.txt', bytes: new Uint8Array(PALETTE_FILE_MAX + 1), message: TOO_LARGE },
  ];
  for (const c of cases) assert.throws(() => readPalette(c.file, c.bytes), { message: c.message }, c.why);
  assert.throws(() => readPalette('bad.json', text('[1,')), SyntaxError, 'text that is not JSON gives the parser message');
});

test('the swatch file written: 14 bytes for red, the published layout, read back the same', async () => {
  assert.deepEqual([...acoBytes(['#ff0000'])], [0, 1, 0, 1, 0, 0, 0xff, 0xff, 0, 0, 0, 0, 0, 0]);
  const colours = ['#000000', '#ffffff', '#0cc807', '#7f8081'];
  const bytes = acoBytes(colours);
  const parsed = independentAco(bytes);
  assert.deepEqual([parsed.version, parsed.count, parsed.rest], [1, 4, 0], 'version 1, no names, no second section');
  assert.deepEqual(parsed.entries.map((e) => e.space), [0, 0, 0, 0]);
  const toHex = (w) => '#' + w.slice(0, 3).map((v) => Math.round(v / 257).toString(16).padStart(2, '0')).join('');
  assert.deepEqual(parsed.entries.map((e) => toHex(e.w)), colours);
  assert.deepEqual(parsed.entries.map((e) => e.w[3]), [0, 0, 0, 0]);
  assert.deepEqual(readPalette('back.aco', bytes).colors, colours);
  const blob = acoBlob(['#ff0000']);
  assert.equal(blob.type, 'application/octet-stream');
  assert.deepEqual([...new Uint8Array(await blob.arrayBuffer())], [...acoBytes(['#ff0000'])]);
});

test('the JSON file written: name then colors, two-space indent, and it imports back', () => {
  const pal = { colors: ['#010203', '#a0b0c0'], name: 'Mine' };
  const t = paletteJsonText(pal);
  assert.deepEqual(Object.keys(JSON.parse(t)), ['name', 'colors']);
  assert.equal(t, '{\n  "name": "Mine",\n  "colors": [\n    "#010203",\n    "#a0b0c0"\n  ]\n}');
  assert.deepEqual(readPalette('Mine.json', text(t)), { name: 'Mine', colors: pal.colors });
  assert.deepEqual([paletteFileName('a/b: c?', 'aco'), paletteFileName(' ** ', 'json')], ['ab c.aco', 'palette.json']);
});

// Straight RGBA bytes from a list of [r, g, b, a] pixels.
const rgba = (px) => Uint8ClampedArray.from(px.flat());

test('palette from the picture: most used first, near colours merged, hue order, transparent left out', () => {
  const black = [0, 0, 0, 255];
  const white = [255, 255, 255, 255];
  const clear = [0, 0, 0, 0];
  const red = [255, 0, 0, 255];
  const green = [0, 255, 0, 255];
  const blue = [0, 0, 255, 255];
  const cases = [
    { why: 'black and white, however many are asked for (greys keep their order of use)', px: [white, black, black, white, clear, black], n: 12, want: ['#000000', '#ffffff'] },
    // the quantizer keeps 5 bits a channel: 99, 107 and 115 are levels it gives back exactly
    { why: 'colours exactly 40 apart count as one, the more used one stays', px: [[99, 99, 99, 255], [115, 115, 107, 255], [115, 115, 107, 255]], n: 4, want: ['#73736b'] },
    { why: 'colours 48 apart are both kept', px: [[99, 99, 99, 255], [99, 99, 99, 255], [115, 115, 115, 255]], n: 4, want: ['#636363', '#737373'] },
    { why: 'the n most used, shown by hue', px: [blue, blue, blue, red, red, green], n: 2, want: ['#ff0000', '#0000ff'] },
    { why: 'equal counts keep the order of first appearance', px: [green, blue, red], n: 2, want: ['#00ff00', '#0000ff'] },
    { why: 'a fully transparent picture gives none', px: [clear, clear], n: 12, want: [] },
  ];
  for (const c of cases) assert.deepEqual(canvasColours(rgba(c.px), c.n), c.want, c.why);
});

test('the sample is at most 200 pixels on its longer side and never enlarged', () => {
  const cases = [[[200, 120], [200, 120]], [[50, 10], [50, 10]], [[400, 101], [200, 51]], [[1000, 3], [200, 1]], [[90, 1800], [10, 200]]];
  for (const [[w, h], [ew, eh]] of cases) assert.deepEqual(sampleSize(w, h), { width: ew, height: eh }, `${w} x ${h}`);
});

// Text tool rules without a canvas: remembered choices, the CSS font, where
// lines and vertical characters go, the layer name and the hard-edge step.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  FONTS, TEXT_DEFAULTS, parseTextPrefs, fontCSS, horizontalLines, verticalCells, textLayerName, isBlankText, hardenAlpha,
} from '../../public/js/features/text-layout.js';

test('stored choices: missing or damaged text gives the defaults, a stored record is used', () => {
  const full = { font: 'Georgia', size: 72, bold: true, italic: true, vertical: true, aa: false, text: 'Hi\nthere' };
  const cases = [
    ['nothing stored', null, TEXT_DEFAULTS],
    ['not JSON', '{"font": "Arial", ', TEXT_DEFAULTS],
    ['a number', '42', TEXT_DEFAULTS],
    ['a list', '["Arial"]', TEXT_DEFAULTS],
    ['JSON null', 'null', TEXT_DEFAULTS],
    ['a whole record', JSON.stringify(full), full],
    // fields of the wrong kind take their defaults; the size is kept in 6..600
    ['damaged fields', JSON.stringify({ font: 'No Such Font', size: 5000, bold: 'yes', text: 7, aa: false }),
      { ...TEXT_DEFAULTS, size: 600, aa: false }],
    ['a size below the range', JSON.stringify({ size: 1 }), { ...TEXT_DEFAULTS, size: 6 }],
  ];
  for (const [name, raw, want] of cases) assert.deepEqual(parseTextPrefs(raw), want, name);
  assert.equal(TEXT_DEFAULTS.font, FONTS[0]);
  assert.equal(FONTS.length, 12);
});

test('the CSS font puts italic before bold, then the size and the quoted family', () => {
  const v = { font: 'Segoe UI', size: 48, bold: false, italic: false };
  assert.equal(fontCSS(v), '48px "Segoe UI"');
  assert.equal(fontCSS({ ...v, bold: true }), 'bold 48px "Segoe UI"');
  assert.equal(fontCSS({ ...v, bold: true, italic: true }), 'italic bold 48px "Segoe UI"');
});

test('horizontal lines go one line height (1.25 x size) apart, empty lines included', () => {
  const lines = horizontalLines({ size: 40, text: 'one\n\nthree' }, { x: 10.5, y: 20 });
  assert.deepEqual(lines, [
    { text: 'one', x: 10.5, y: 20 },
    { text: '', x: 10.5, y: 70 },
    { text: 'three', x: 10.5, y: 120 },
  ]);
});

test('vertical text: columns right to left, one code point per cell, each centred in its column', () => {
  const widthOf = (ch) => (ch === 'i' ? 10 : 30);
  // the empty second line keeps its column, so "c" lands in the third
  const cells = verticalCells({ size: 40, text: 'ai\n\nc\u{1D49C}' }, { x: 200, y: 10 }, widthOf);
  assert.deepEqual(cells, [
    { ch: 'a', x: 185, y: 10 },
    { ch: 'i', x: 195, y: 60 },
    { ch: 'c', x: 85, y: 10 },
    { ch: '\u{1D49C}', x: 85, y: 60 }, // a surrogate pair is one character
  ]);
});

test('layer names: the first line as typed, cut to 24 code units', () => {
  const thirty = 'abcdefghijklmnopqrstuvwxyz0123';
  const cases = [
    [thirty + '\nsecond', 'Text: ' + thirty.slice(0, 24)],
    ['\nstarts with a line break', 'Text: '],
    ['  Hello  \nworld', 'Text:   Hello  '],
    ['short', 'Text: short'],
  ];
  for (const [text, want] of cases) assert.equal(textLayerName(text), want, JSON.stringify(text));
});

test('blank text is empty or only white space', () => {
  for (const t of ['', '   ', ' \n\t\n ']) assert.equal(isBlankText(t), true, JSON.stringify(t));
  for (const t of ['a', '\n.\n']) assert.equal(isBlankText(t), false, JSON.stringify(t));
});

test('hard edges: alpha 110 and up becomes 255, below becomes 0, colour stays', () => {
  const data = new Uint8ClampedArray([
    9, 8, 7, 109,
    9, 8, 7, 110,
    1, 2, 3, 0,
    4, 5, 6, 255,
    4, 5, 6, 1,
  ]);
  hardenAlpha(data);
  assert.deepEqual(Array.from(data), [9, 8, 7, 0, 9, 8, 7, 255, 1, 2, 3, 0, 4, 5, 6, 255, 4, 5, 6, 0]);
});

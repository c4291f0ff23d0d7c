// The assistant's pure side: finding the edit plan, the exact context text,
// content boxes, layer references and the summary line.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  parseClaude, contextText, contentBoxText, bboxScale, blendName, pictureSize,
  resolveRef, resolveOpLayer, findLayerIndex, aiLayerName, okFilterText, summaryText, MAX_OPS,
} from '../../public/js/assistant/plan.js';

test('parseClaude finds the plan the way the answer handling expects', () => {
  const cases = [
    ['two fenced blocks: the later wins',
      'First try:\n```json\n{"message":"a","ops":[]}\n```\nBetter:\n```json\n{"message":"b","ops":[1]}\n```\n',
      { message: 'b', ops: [1] }],
    ['a later block that does not parse falls back to the earlier one',
      '```json\n{"message":"a"}\n```\n```\nnot json {\n```', { message: 'a' }],
    ['a fence without the json word', 'Here:\n```\n{"ops":[]}\n```', { ops: [] }],
    ['prose around a bare object', 'Sure! {"message":"hi","ops":[{"op":"clear"}]} Enjoy.', { message: 'hi', ops: [{ op: 'clear' }] }],
    ['a list counts', '```json\n[{"op":"clear"}]\n```', [{ op: 'clear' }]],
    ['null does not count', '```json\nnull\n```', null],
    ['a plain number does not count', '```\n42\n```', null],
    ['a plain string does not count', '```json\n"hello"\n```', null],
    ['no JSON at all', 'That looks lovely, keep going.', null],
    ['a "}" before the first "{" gives no candidate', '} oops {', null],
    ['empty text', '', null],
  ];
  for (const [name, text, want] of cases) assert.deepEqual(parseClaude(text), want, name);
  assert.equal(parseClaude(undefined), null);
});

test('the context text for a fixed document, byte for byte', () => {
  const text = contextText({
    width: 800, height: 600, picW: 800, picH: 600,
    layers: [
      { name: 'Ink', active: true, visible: true, opacity: 0.456, blend: 'multiply', box: 'x 10–200, y 20–300' },
      { name: 'Sky "blue"', active: false, visible: false, opacity: 1, blend: 'color-dodge', box: 'empty' },
      { name: 'Background', active: false, visible: true, opacity: 1, blend: 'source-over', box: 'x 0–800, y 0–600' },
    ],
    color: '#ff8800',
    sel: { x: 10.4, y: 20.5, w: 100.2, h: 50 },
    newLayer: true,
    request: 'add a moon',
  });
  const want = [
    'CANVAS: 800\u00d7600 px (the PNG is scaled to 800\u00d7600; transparent areas shown as white).',
    'LAYERS (top to bottom):',
    '- "Ink" [ACTIVE]: visible, opacity 46%, blend Multiply, content x 10\u2013200, y 20\u2013300',
    '- "Sky "blue"": hidden, opacity 100%, blend Color Dodge, content empty',
    '- "Background": visible, opacity 100%, blend Normal, content x 0\u2013800, y 0\u2013600',
    'Brush colour: #ff8800.',
    'SELECTION: the artist selected x 10\u2013111, y 21\u201371. Only change things inside it.',
    'Ops without a "layer" go on a NEW layer above the active one.',
    "ARTIST'S REQUEST: add a moon",
  ].join('\n');
  assert.equal(text, want);
  const noSel = contextText({
    width: 4096, height: 2048, picW: 1024, picH: 512, layers: [], color: '#000000', sel: null, newLayer: false, request: 'hi\nthere',
  });
  assert.equal(noSel, [
    'CANVAS: 4096\u00d72048 px (the PNG is scaled to 1024\u00d7512; transparent areas shown as white).',
    'LAYERS (top to bottom):',
    'Brush colour: #000000.',
    'Ops without a "layer" go on the ACTIVE layer.',
    "ARTIST'S REQUEST: hi\nthere",
  ].join('\n'));
});

test('blend display names and picture sizes', () => {
  for (const [op, want] of [['source-over', 'Normal'], ['multiply', 'Multiply'], ['color-dodge', 'Color Dodge'], ['soft-light', 'Soft Light'], ['luminosity', 'Luminosity']]) {
    assert.equal(blendName(op), want);
  }
  for (const [w, h, want] of [[300, 200, { w: 300, h: 200 }], [4096, 2048, { w: 1024, h: 512 }], [1024, 1024, { w: 1024, h: 1024 }], [1000, 3000, { w: 341, h: 1024 }], [1, 5000, { w: 0, h: 1024 }]]) {
    assert.deepEqual(pictureSize(w, h), want, `${w}x${h}`);
  }
});

// RGBA bytes of a cw x ch copy with the given pixels opaque (alpha a).
function alphaCopy(cw, ch, points, a = 255) {
  const d = new Uint8ClampedArray(cw * ch * 4);
  for (const [x, y] of points) d[(y * cw + x) * 4 + 3] = a;
  return d;
}

test('content boxes are measured on the small copy and scaled back with rounding', () => {
  // 1000 x 500 canvas: s = 0.256, copy 256 x 128
  const { s, w, h } = bboxScale(1000, 500);
  assert.deepEqual([s, w, h], [0.256, 256, 128]);
  assert.equal(contentBoxText(alphaCopy(w, h, [[10, 5], [20, 7]]), w, h, s), 'x 39\u201382, y 20\u201331');
  assert.equal(contentBoxText(alphaCopy(w, h, [[0, 0], [255, 127]]), w, h, s), 'x 0\u20131000, y 0\u2013500');
  // alpha 8 does not count, 9 does
  assert.equal(contentBoxText(alphaCopy(w, h, [[3, 3]], 8), w, h, s), 'empty');
  assert.equal(contentBoxText(alphaCopy(w, h, [[3, 3]], 9), w, h, s), 'x 12\u201316, y 12\u201316');
  // a small canvas is measured at full size; a tall thin one keeps at least one column
  assert.deepEqual(bboxScale(200, 100), { s: 1, w: 200, h: 100 });
  assert.deepEqual(bboxScale(1, 3000).w, 1);
  assert.equal(contentBoxText(alphaCopy(200, 100, [[5, 6]]), 200, 100, 1), 'x 5\u20136, y 6\u20137');
});

test('layer references: case-insensitive, lowest match wins, "@new" and the AI target', () => {
  const bg = { name: 'Background' };
  const skyLow = { name: 'Sky' };
  const skyHigh = { name: 'SKY' };
  const fresh = { name: 'Moon' };
  const layers = [bg, skyLow, skyHigh, fresh];
  assert.equal(findLayerIndex(layers, 'sky'), 1);
  assert.equal(resolveRef(layers, 'sKy', null), skyLow);
  assert.equal(resolveRef(layers, 'Sk', null), null, 'whole names only');
  assert.equal(resolveRef(layers, '', null), null);
  assert.equal(resolveRef(layers, undefined, null), null);
  assert.equal(resolveRef(layers, '@new', null), null, '"@new" before any new_layer is nothing');
  assert.equal(resolveRef(layers, '@new', fresh), fresh);
  const cases = [
    ['absent, no new layer yet', undefined, null, { target: true }],
    ['"@new" before any new_layer', '@new', null, { target: true }],
    ['absent after a new_layer', undefined, fresh, { layer: fresh }],
    ['empty after a new_layer', '', fresh, { layer: fresh }],
    ['"@new" after a new_layer', '@new', fresh, { layer: fresh }],
    ['a name that is there', 'background', fresh, { layer: bg }],
    ['a name that is not there', 'Clouds', fresh, { skip: true }],
    ['a number is no name', 3, null, { skip: true }],
    ['the newest layer deleted meanwhile', '@new', { name: 'gone' }, { target: true }],
  ];
  for (const [name, ref, newest, want] of cases) assert.deepEqual(resolveOpLayer(layers, ref, newest), want, name);
});

test('AI layer names, filter texts, the op limit and the summary line', () => {
  assert.equal(aiLayerName('add a glowing sunset sky behind my character'), '\u2726 add a glowing sunset sky beh');
  assert.equal(aiLayerName('moon'), '\u2726 moon');
  assert.equal(aiLayerName('\u{1F319}'.repeat(30)), '\u2726 ' + '\u{1F319}'.repeat(28), 'characters, not code units');
  for (const [css, ok] of [['hue-rotate(20deg) saturate(1.3) blur(2px)', true], ['brightness(90%)', true],
    ['drop-shadow(2px 2px 4px #000)', false], ['url(#f)', false], ['url(x.svg)', true], ['', false], [null, false], ['blur(2px);', false]]) {
    assert.equal(okFilterText(css), ok, String(css));
  }
  assert.equal(MAX_OPS, 40);
  assert.equal(summaryText(1, 0), '1 change made');
  assert.equal(summaryText(2, 1), '2 changes made \u00b7 1 skipped');
  assert.equal(summaryText(0, 3), '0 changes made \u00b7 3 skipped');
  assert.equal(summaryText(40, 0), '40 changes made');
});

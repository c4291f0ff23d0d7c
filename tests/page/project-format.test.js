import test from 'node:test';
import assert from 'node:assert/strict';
import {
  projectText, projectParts, thumbSize, checkProject, layerProps, clampActive, animFromFile, NOT_A_PROJECT, tooBigMessage,
} from '../../public/js/core/project-format.js';

const layer = (o = {}) => ({ name: 'Layer 1', visible: true, opacity: 1, blend: 'source-over', alphaLock: false, clip: false, lock: false, png: 'data:image/png;base64,AAAA', ...o });

test('the file is compact, "thumb" first, members in their fixed order', () => {
  const text = projectText({
    thumb: 'data:image/jpeg;base64,/9j/', width: 640, height: 480, active: 1,
    anim: { fps: 12, onion: true }, // given out of order on purpose
    layers: [layer({ name: 'a b', extra: 1 }), layer({ opacity: 0.5, clip: true })],
  });
  assert.ok(text.startsWith('{"thumb":"data:image/jpeg;base64,'));
  assert.ok(!/\s/.test(text.replace(/"(?:[^"\\]|\\.)*"/g, '')), 'no whitespace outside strings');
  const obj = JSON.parse(text);
  assert.deepEqual(Object.keys(obj), ['thumb', 'app', 'format', 'version', 'width', 'height', 'active', 'anim', 'layers']);
  assert.deepEqual(Object.keys(obj.anim), ['onion', 'fps']);
  assert.deepEqual(Object.keys(obj.layers[0]), ['name', 'visible', 'opacity', 'blend', 'alphaLock', 'clip', 'lock', 'png']);
  assert.equal(obj.app, 'Ombrel'); assert.equal(obj.format, 'brv'); assert.equal(obj.version, 1);
  assert.match(text, /"width":640,"height":480/);
});

test('thumbnail sizes: longer side at most 360, never enlarged, never 0', () => {
  const cases = [[4000, 1000, 360, 90], [200, 100, 200, 100], [360, 360, 360, 360], [8000, 16, 360, 1], [1000, 3000, 120, 360]];
  for (const [w, h, tw, th] of cases) assert.deepEqual(thumbSize(w, h), { w: tw, h: th }, `${w}x${h}`);
});

test('what counts as a project', () => {
  const bad = [null, [], 'x', {}, { layers: [] }, { layers: [], width: 0, height: 5 }, { width: 5, height: 5 },
    { layers: {}, width: 5, height: 5 }, { layers: [], width: 'wide', height: 5 }, { layers: [], width: 5 }];
  for (const data of bad) assert.throws(() => checkProject(data), { message: NOT_A_PROJECT }, JSON.stringify(data));
  // foreign "app" and "format" still open
  assert.deepEqual(checkProject({ app: 'Other', format: 'zip', layers: [], width: 30, height: 20 }), { width: 30, height: 20 });
});

test('sizes beyond a new canvas\'s 8000 px are refused with the size in the message', () => {
  const cases = [[70000, 70000], [1e9, 1], [8001, 16], [16, 8001]];
  for (const [width, height] of cases) {
    assert.throws(() => checkProject({ layers: [], width, height }), { message: tooBigMessage(width, height) }, `${width} x ${height}`);
  }
  assert.match(tooBigMessage(70000, 70000), /70000 × 70000 px.*8000 × 8000 px/);
  assert.deepEqual(checkProject({ layers: [], width: 8000, height: 8000 }), { width: 8000, height: 8000 });
});

test('layer members: missing "lock" unlocks, other gaps take new-layer defaults', () => {
  const full = layerProps({ name: 'Ink', visible: false, opacity: 0.25, blend: 'multiply', alphaLock: true, clip: true, lock: true }, 0);
  assert.deepEqual(full, { name: 'Ink', visible: false, opacity: 0.25, blend: 'multiply', alphaLock: true, clip: true, lock: true });
  assert.equal(layerProps({ name: 'x' }, 0).lock, false);
  assert.deepEqual(layerProps({}, 2), { name: 'Layer 3', visible: true, opacity: 1, blend: 'source-over', alphaLock: false, clip: false, lock: false });
  assert.equal(layerProps({ opacity: 0 }, 0).opacity, 0);
  assert.equal(layerProps({ opacity: 7 }, 0).opacity, 1);
  assert.equal(layerProps({ opacity: 'much' }, 0).opacity, 1);
  assert.equal(layerProps({ opacity: null }, 0).opacity, 1);
  assert.equal(layerProps(null, 0).name, 'Layer 1');
});

test('active clamps into the layer list', () => {
  assert.deepEqual([[7, 3], [undefined, 3], [0, 3], [-2, 3], [1, 3], [4, 0], ['2', 3]].map(([a, n]) => clampActive(a, n)), [2, 0, 0, 0, 1, 0, 2]);
});

test('"anim": absent leaves the settings, fps 0 or absent gives 8', () => {
  assert.equal(animFromFile({}), null);
  assert.deepEqual(animFromFile({ anim: { onion: true, fps: 0 } }), { onion: true, fps: 8 });
  assert.deepEqual(animFromFile({ anim: { onion: 'yes' } }), { onion: false, fps: 8 });
  assert.deepEqual(animFromFile({ anim: { onion: false, fps: 24 } }), { onion: false, fps: 24 });
});

test('the file in pieces joins to the same text, a kept picture standing in for its data URL', () => {
  const doc = (pngs) => ({
    thumb: 'data:image/jpeg;base64,/9j/', width: 8, height: 6, active: 0, anim: { fps: 12, onion: false },
    layers: pngs.map((png, i) => layer({ name: `L "${i}"`, png })),
  });
  const kept = { stands: 'for a Blob' };
  const cases = [
    ['data URLs', ['data:image/png;base64,AAAA', 'data:image/png;base64,BB+/==']],
    ['a text that needs escaping', ['not "plain"\\']],
    ['no layers', []],
  ];
  for (const [name, pngs] of cases) {
    const text = projectText(doc(pngs));
    assert.equal(projectParts(doc(pngs)).join(''), text, name);
    assert.deepEqual(JSON.parse(text).layers.map((l) => l.png), pngs, name);
  }
  const parts = projectParts(doc(['data:image/png;base64,AAAA', kept]));
  assert.equal(parts.filter((p) => p === kept).length, 1, 'the kept picture is a piece of its own');
  const joined = parts.map((p) => (p === kept ? 'data:image/png;base64,CCCC' : p)).join('');
  assert.deepEqual(JSON.parse(joined).layers.map((l) => l.png), ['data:image/png;base64,AAAA', 'data:image/png;base64,CCCC']);
});

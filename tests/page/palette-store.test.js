// Stored palettes: the built-in fallback for missing, unreadable or empty
// lists, cleaning of stored records, the shown index and the lock, names.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadPalettes, storePalettes, builtinPalettes, paletteName, BUILTIN_PALETTES } from '../../public/js/ui/palette-store.js';

function store(init = {}, broken = false) {
  const m = new Map(Object.entries(init));
  return {
    getItem: (k) => { if (broken) throw new Error('denied'); return m.has(k) ? m.get(k) : null; },
    setItem: (k, v) => { if (broken) throw new Error('denied'); m.set(k, String(v)); },
    m,
  };
}

test('missing, unreadable, empty or refused storage gives the three built-in palettes', () => {
  const cases = [store(), store({ 'ombrel.palettes': '[' }), store({ 'ombrel.palettes': '[]' }), store({ 'ombrel.palettes': '{"a":1}' }), store({}, true), null];
  for (const s of cases) {
    const got = loadPalettes(s);
    assert.deepEqual(got.palettes.map((p) => [p.name, p.colors.length]), [['Basics', 20], ['Skin tones', 12], ['Sunset', 8]]);
    assert.equal(got.palIndex, 0);
    assert.equal(got.locked, false);
  }
});

test('the built-in list is copied, never shared', () => {
  const a = builtinPalettes();
  a[0].colors.push('#123456');
  a[0].name = 'Mine';
  assert.equal(BUILTIN_PALETTES[0].colors.length, 20);
  assert.equal(builtinPalettes()[0].name, 'Basics');
});

test('a stored list round-trips; bad colours and records are dropped, the index is bounded', () => {
  const s = store();
  const pals = [{ name: 'A', colors: ['#aabbcc'] }, { name: 'B', colors: [] }];
  assert.ok(storePalettes(s, { palettes: pals, palIndex: 1, locked: true }));
  assert.deepEqual(loadPalettes(s), { palettes: pals, palIndex: 1, locked: true });
  const messy = store({
    'ombrel.palettes': JSON.stringify([{ name: 'X', colors: ['#ABCDEF', 'red', '#12345', 7] }, null, 'str', { colors: ['#000000'] }]),
    'ombrel.palIndex': '9',
    'ombrel.palLock': 'yes',
  });
  const got = loadPalettes(messy);
  assert.deepEqual(got.palettes, [{ name: 'X', colors: ['#abcdef'] }, { name: 'Palette', colors: ['#000000'] }]);
  assert.equal(got.palIndex, 1, 'never past the last palette');
  assert.equal(got.locked, false, 'only "1" locks');
  for (const [idx, want] of [['abc', 0], ['-3', 0], ['1.7', 1]]) {
    assert.equal(loadPalettes(store({ 'ombrel.palettes': JSON.stringify(pals), 'ombrel.palIndex': idx })).palIndex, want, idx);
  }
  assert.equal(storePalettes(store({}, true), { palettes: pals, palIndex: 0, locked: false }), false);
});

test('palette names are trimmed and cut to 40; blank is refused', () => {
  assert.equal(paletteName('  Greens '), 'Greens');
  assert.equal(paletteName('x'.repeat(55)), 'x'.repeat(40));
  assert.equal(paletteName('   '), null);
  assert.equal(paletteName(null), null);
});

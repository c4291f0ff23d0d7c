// The project workflow's page-free rules: stored names, Save as names, the
// recent list, the New canvas sides, the undo limit and small geometry.
import test from 'node:test';
import assert from 'node:assert/strict';
import {
  droppedKind,
  cleanName, saveAsBase, datedName, parseRecent, withRecent, renamedInRecent, withoutRecent, canvasSide, undoSteps,
  leaveThumbSize, fileBase, isProjectFile, projectMenuLeft,
} from '../../public/js/core/workflow-rules.js';

test('cleanName stores what the projects folder stores', () => {
  const cases = [
    ['Cat/Dog?', 'CatDog'],
    ['  Sky: Day/Night?  ', 'Sky DayNight'],
    ['a:b', 'ab'],
    ['<>:"/\\|?*', 'Untitled'],
    ['   ', 'Untitled'],
    ['', 'Untitled'],
    ['x /', 'x'],
    ['tab\there', 'tabhere'],
    ['x'.repeat(100), 'x'.repeat(80)],
    ['é'.repeat(90), 'é'.repeat(80)],
    // At most 200 bytes of UTF-8, cut between characters, as the host cuts.
    ['😀'.repeat(81), '😀'.repeat(50)],
    ['中'.repeat(79), '中'.repeat(66)],
    ['a' + '😀'.repeat(60), 'a' + '😀'.repeat(49)],
  ];
  for (const [input, want] of cases) assert.equal(cleanName(input), want, JSON.stringify(input));
});

test('Save as: a trailing date is replaced by today, never doubled', () => {
  const now = new Date(Date.UTC(2026, 11, 15, 23, 30));
  const cases = [
    ['Sketch 2024-01-05', 'Sketch 2026-12-15'],
    ['Sketch', 'Sketch 2026-12-15'],
    ['  Sketch 2024-01-05  ', 'Sketch 2026-12-15'],
    ['Sketch 2024-01-05 final', 'Sketch 2024-01-05 final 2026-12-15'],
    ['Sketch2024-01-05', 'Sketch2024-01-05 2026-12-15'],
    ['', 'Untitled 2026-12-15'],
  ];
  for (const [input, want] of cases) assert.equal(datedName(saveAsBase(input), now), want, input);
  assert.equal(datedName(saveAsBase(datedName('Sketch', now)), now), 'Sketch 2026-12-15');
});

test('the recent list keeps at most ten names, newest first, no duplicates', () => {
  let list = [];
  for (let i = 0; i < 14; i += 1) list = withRecent(list, 'p' + i);
  assert.equal(list.length, 10);
  assert.deepEqual(list.slice(0, 3), ['p13', 'p12', 'p11']);
  list = withRecent(list, 'p8');
  assert.deepEqual(list.slice(0, 3), ['p8', 'p13', 'p12']);
  assert.equal(list.filter((n) => n === 'p8').length, 1);
  assert.deepEqual(withRecent(['Cat'], 'cat'), ['cat', 'Cat'], 'names compare exactly');
  for (const bad of [null, '', 'nope', '{"a":1}', '42', 'null']) assert.deepEqual(parseRecent(bad), [], String(bad));
  assert.deepEqual(parseRecent('["a",3,"b"]'), ['a', 'b']);
  assert.equal(parseRecent(JSON.stringify(Array.from({ length: 12 }, (_, i) => 'n' + i))).length, 10);
});

test('New canvas sides and the undo limit are clamped numbers', () => {
  const sides = [['abc', 16], ['', 16], ['10000', 8000], ['100.9', 100], ['64', 64], ['-5', 16], ['15.99', 16], ['8000', 8000]];
  for (const [text, want] of sides) assert.equal(canvasSide(text), want, text);
  const undo = [['', 40], ['0', 40], ['abc', 40], ['5', 10], ['250', 200], ['75', 75], ['12.6', 13]];
  for (const [text, want] of undo) assert.equal(undoSteps(text), want, text);
});

test('small geometry and file names', () => {
  assert.deepEqual(leaveThumbSize(2048, 1536), { w: 240, h: 180 });
  assert.deepEqual(leaveThumbSize(4000, 10), { w: 240, h: 1 });
  assert.deepEqual(leaveThumbSize(100, 50), { w: 100, h: 50 });
  assert.deepEqual(leaveThumbSize(100, 1000), { w: 18, h: 180 });
  assert.equal(fileBase('cat.brv'), 'cat');
  assert.equal(fileBase('a.b.png'), 'a.b');
  assert.equal(fileBase('noext'), 'noext');
  assert.equal(fileBase('.hidden'), '.hidden');
  assert.equal(isProjectFile('X.BRV'), true);
  assert.equal(isProjectFile('x.brv.png'), false);
  assert.equal(projectMenuLeft(100, 1400), 100);
  assert.equal(projectMenuLeft(1350, 1400), 1230);
});

test('a rename replaces the name in the recent list in its place; a trashed name leaves it', () => {
  const cases = [
    [['A', 'B', 'C'], 'B', 'Z', ['A', 'Z', 'C']],
    [['A', 'B', 'C'], 'B', 'C', ['A', 'C'], 'the new name is not listed twice'],
    [['A', 'B'], 'X', 'Y', ['A', 'B'], 'a name not in the list changes nothing'],
    [['cat', 'Cat'], 'cat', 'CAT', ['CAT', 'Cat'], 'names compare exactly'],
  ];
  for (const [list, from, to, want, why] of cases) assert.deepEqual(renamedInRecent(list, from, to), want, why ?? `${from} -> ${to}`);
  assert.deepEqual(withoutRecent(['A', 'B', 'C'], 'B'), ['A', 'C']);
  assert.deepEqual(withoutRecent(['A'], 'Q'), ['A']);
});

test('a dropped file is a project, a picture or refused', () => {
  const cases = [
    ['cat.brv', '', 'project'],
    ['CAT.BRV', 'application/octet-stream', 'project'],
    ['cat.png', 'image/png', 'picture'],
    ['scan', 'image/jpeg', 'picture'],
    ['photo.JPG', '', 'picture'],      // a desktop that gives no type
    ['logo.svg', 'image/svg+xml', null],
    ['notes.txt', 'text/plain', null],
    ['notes.png', 'text/plain', null],  // the type wins over the name
    ['', '', null],
  ];
  for (const [name, type, want] of cases) assert.equal(droppedKind(name, type), want, `${name} (${type})`);
});

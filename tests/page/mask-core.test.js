// Mask bytes: row runs and box, the striped edge, growth and shrinking.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  maskRuns, maskEdgePixels, growMask, growOrShrink, invertMask, alphaToMask, maskToPixels,
} from '../../public/js/paint/masks.js';

// A mask from rows of '#' (set) and '.' (unset).
function parse(rows) {
  const h = rows.length, w = rows[0].length;
  const m = new Uint8Array(w * h);
  rows.forEach((r, y) => { for (let x = 0; x < w; x++) m[y * w + x] = r[x] === '#' ? 1 : 0; });
  return { m, w, h };
}

// The rows of a mask as '#' and '.'.
function show(m, w, h) {
  const out = [];
  for (let y = 0; y < h; y++) {
    let s = '';
    for (let x = 0; x < w; x++) s += m[y * w + x] ? '#' : '.';
    out.push(s);
  }
  return out;
}

// Naive reference: n passes, each reading only the previous one.
function growNaive(m, w, h, n) {
  let cur = Uint8Array.from(m);
  for (let p = 0; p < n; p++) {
    const next = Uint8Array.from(cur);
    for (let y = 0; y < h; y++) for (let x = 0; x < w; x++) {
      const i = y * w + x;
      if (cur[i]) continue;
      if ((x > 0 && cur[i - 1]) || (x < w - 1 && cur[i + 1]) || (y > 0 && cur[i - w]) || (y < h - 1 && cur[i + w])) next[i] = 1;
    }
    cur = next;
  }
  return cur;
}

test('maskRuns gives one (y, a, b) per row run and the box around them', () => {
  const cases = [
    { rows: ['....', '....'], runs: null },
    { rows: ['#...'], runs: [[0, 0, 1]], box: [0, 0, 1, 1] },
    { rows: ['.##.#', '.....', '#####'], runs: [[0, 1, 3], [0, 4, 5], [2, 0, 5]], box: [0, 0, 5, 3] },
    { rows: ['.....', '..##.', '.###.', '.....'], runs: [[1, 2, 4], [2, 1, 4]], box: [1, 1, 3, 2] },
    { rows: ['...#'], runs: [[0, 3, 4]], box: [3, 0, 1, 1] },
  ];
  for (const c of cases) {
    const { m, w, h } = parse(c.rows);
    const r = maskRuns(m, w, h);
    if (c.runs === null) { assert.equal(r, null, c.rows.join('/')); continue; }
    const triples = [];
    for (let i = 0; i < r.runs.length; i += 3) triples.push([r.runs[i], r.runs[i + 1], r.runs[i + 2]]);
    assert.deepEqual(triples, c.runs, c.rows.join('/'));
    assert.equal(r.count, c.runs.length);
    assert.deepEqual([r.x, r.y, r.w, r.h], c.box, c.rows.join('/'));
  }
});

test('maskRuns copes with more runs than its first buffer holds', () => {
  const w = 4000, h = 3;
  const m = new Uint8Array(w * h);
  for (let i = 0; i < m.length; i += 2) m[i] = 1;
  const r = maskRuns(m, w, h);
  assert.equal(r.count, w * h / 2);
  assert.deepEqual([r.runs.at(-3), r.runs.at(-2), r.runs.at(-1)], [2, w - 2, w - 1]);
});

test('maskEdgePixels marks only boundary pixels, in four-pixel black and white diagonal dashes', () => {
  const w = 12, h = 10;
  const m = new Uint8Array(w * h);
  for (let y = 1; y < 9; y++) for (let x = 0; x < 11; x++) m[y * w + x] = 1;
  const px = maskEdgePixels(m, w, h);
  for (let y = 0; y < h; y++) for (let x = 0; x < w; x++) {
    const i = (y * w + x) * 4;
    const sel = m[y * w + x] === 1;
    const boundary = sel && (x === 0 || y === 1 || y === 8 || x === 10);
    const where = `(${x}, ${y})`;
    if (!boundary) { assert.equal(px[i + 3], 0, where); continue; }
    const white = Math.floor((x + y) / 4) % 2 === 1;
    assert.deepEqual([...px.subarray(i, i + 4)], white ? [255, 255, 255, 255] : [0, 0, 0, 255], where);
  }
});

test('maskEdgePixels counts the canvas edge as outside', () => {
  const { m, w, h } = parse(['###', '###', '###']);
  const px = maskEdgePixels(m, w, h);
  const opaque = [];
  for (let i = 0; i < w * h; i++) opaque.push(px[i * 4 + 3] ? '#' : '.');
  assert.equal(opaque.join(''), '####.####');
});

test('growMask: a pixel grown by 2 is a 13-pixel diamond; growth matches n naive passes', () => {
  const { m, w, h } = parse(['.......', '.......', '.......', '...#...', '.......', '.......', '.......']);
  const g = growMask(m, w, h, 2);
  assert.deepEqual(show(g, w, h), ['.......', '...#...', '..###..', '.#####.', '..###..', '...#...', '.......']);
  assert.equal(g.reduce((s, v) => s + v, 0), 13);

  const fixture = parse([
    '#.........#.',
    '............',
    '....##......',
    '....#.......',
    '............',
    '.........#..',
    '............',
    '...........#',
  ]);
  for (const n of [0, 1, 2, 3, 5, 30]) {
    const got = growMask(fixture.m, fixture.w, fixture.h, n);
    assert.deepEqual(show(got, fixture.w, fixture.h), show(growNaive(fixture.m, fixture.w, fixture.h, n), fixture.w, fixture.h), `n=${n}`);
  }
  assert.notEqual(growMask(m, w, h, 0), m, 'a copy, never the input');
  // a pass told the box of the set pixels grows the same, the box at the edges or inside
  const inner = parse(['......', '..#...', '..##..', '......']);
  for (const [f, box] of [[fixture, { x: 0, y: 0, w: 12, h: 8 }], [inner, { x: 2, y: 1, w: 2, h: 2 }]]) {
    assert.deepEqual(show(growMask(f.m, f.w, f.h, 1, null, box), f.w, f.h), show(growNaive(f.m, f.w, f.h, 1), f.w, f.h));
  }
});

test('growOrShrink: shrinking a single pixel by 1 leaves none; shrink keeps what is far from unselected pixels', () => {
  const one = parse(['...', '.#.', '...']);
  assert.equal(growOrShrink(one.m, 3, 3, -1).reduce((s, v) => s + v, 0), 0);

  const block = parse(['.......', '.#####.', '.#####.', '.#####.', '.#####.', '.#####.', '.......']);
  assert.deepEqual(show(growOrShrink(block.m, 7, 7, -1), 7, 7),
    ['.......', '.......', '..###..', '..###..', '..###..', '.......', '.......']);
  // The canvas edge is not an unselected neighbour: a full mask shrinks to itself.
  const full = new Uint8Array(16).fill(1);
  assert.deepEqual([...growOrShrink(full, 4, 4, -2)], [...full]);
  assert.deepEqual([...growOrShrink(one.m, 3, 3, 1)], [0, 1, 0, 1, 1, 1, 0, 1, 0]);
});

test('alphaToMask: alpha 127 is outside, 128 is inside', () => {
  const data = new Uint8ClampedArray([0, 0, 0, 127, 0, 0, 0, 128, 9, 9, 9, 0, 1, 2, 3, 255]);
  assert.deepEqual([...alphaToMask(data)], [0, 1, 0, 1]);
});

test('maskToPixels paints set pixels opaque in the colour; invertMask flips', () => {
  const px = maskToPixels(new Uint8Array([1, 0]), 10, 20, 30);
  assert.deepEqual([...px], [10, 20, 30, 255, 0, 0, 0, 0]);
  assert.deepEqual([...invertMask(new Uint8Array([1, 0, 0]))], [0, 1, 1]);
});

test('runRects merges runs repeated on the rows below and covers exactly the set pixels', async () => {
  const { runRects } = await import('../../public/js/paint/masks.js');
  const cases = [
    { rows: ['####', '####', '####'], rects: [[0, 0, 4, 3]] },
    { rows: ['.##.', '.##.', '###.', '.##.'], rects: [[1, 0, 2, 2], [0, 2, 3, 1], [1, 3, 2, 1]] },
    { rows: ['#.#.', '#.#.', '....', '#.#.'], rects: [[0, 0, 1, 2], [2, 0, 1, 2], [0, 3, 1, 1], [2, 3, 1, 1]] },
    { rows: ['#.#.', '#...'], rects: [[0, 0, 1, 1], [2, 0, 1, 1], [0, 1, 1, 1]] },
  ];
  for (const c of cases) {
    const { m, w, h } = parse(c.rows);
    const rects = runRects(maskRuns(m, w, h).runs);
    const got = [];
    for (let i = 0; i < rects.length; i += 4) got.push([...rects.subarray(i, i + 4)]);
    assert.deepEqual(got, c.rects, c.rows.join('/'));
  }
  // A random mask: the rectangles cover each set pixel exactly once and nothing else.
  let seed = 7;
  const rnd = () => (seed = (seed * 1103515245 + 12345) & 0x7fffffff) / 0x7fffffff;
  const w = 37, h = 29;
  const m = new Uint8Array(w * h);
  for (let y = 0; y < h; y++) for (let x = 0; x < w; x++) m[y * w + x] = rnd() < (y < 10 ? 0.9 : 0.4) ? 1 : 0;
  for (let y = 12; y < 20; y++) m.copyWithin(y * w, 11 * w, 12 * w);
  const cover = new Uint8Array(w * h);
  const rects = runRects(maskRuns(m, w, h).runs);
  for (let i = 0; i < rects.length; i += 4) {
    for (let y = rects[i + 1]; y < rects[i + 1] + rects[i + 3]; y++) for (let x = rects[i]; x < rects[i] + rects[i + 2]; x++) cover[y * w + x]++;
  }
  assert.deepEqual([...cover], [...m]);
  assert.ok(rects.length / 4 < maskRuns(m, w, h).count, 'repeated rows were merged');
});

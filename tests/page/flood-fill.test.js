// floodMaskData: tolerance, four-connectivity, alpha, empty pictures.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { floodMaskData } from '../../public/js/paint/flood-fill.js';

// A picture from rows of single-letter pixels and a palette of letter -> [r, g, b, a].
function picture(rows, palette) {
  const h = rows.length, w = rows[0].length;
  const data = new Uint8ClampedArray(w * h * 4);
  rows.forEach((r, y) => {
    for (let x = 0; x < w; x++) data.set(palette[r[x]], (y * w + x) * 4);
  });
  return { data, w, h };
}

// The mask's rows as '#' and '.'.
function show(m, w, h) {
  const out = [];
  for (let y = 0; y < h; y++) {
    let s = '';
    for (let x = 0; x < w; x++) s += m[y * w + x] ? '#' : '.';
    out.push(s);
  }
  return out;
}

const PAL = {
  w: [255, 255, 255, 255],
  k: [0, 0, 0, 255],
  n: [250, 250, 250, 255], // near white: 5 off in colour
  f: [200, 255, 255, 255], // 55 off in red: outside at 20 (51), inside at 22 (56.1)
  h: [255, 255, 255, 128], // half-transparent white
  t: [0, 0, 0, 0],
  a: [204, 255, 255, 255], // exactly 51 off: inside at 20
  b: [255, 255, 203, 255], // 52 off: outside at 20
  e: [255, 255, 255, 40], // faint edge of white line art: premultiplied 40 off transparent
  g: [255, 255, 255, 60], // a stronger edge: premultiplied 60 off transparent
  z: [255, 0, 255, 0], // transparent with colour left in it
};

test('floodMaskData: tolerance, diagonals and alpha', () => {
  const cases = [
    {
      name: 'tolerance 0 takes only exact, four-connected matches',
      rows: ['wwnw', 'wkww', 'wkkk', 'wwwn'], seed: [0, 0], tol: 0,
      want: ['##..', '#...', '#...', '###.'],
    },
    {
      name: 'tolerance 20 takes near colours but not 55 off',
      rows: ['wnfw', 'wwfw'], seed: [0, 0], tol: 20,
      want: ['##..', '##..'],
    },
    {
      name: 'tolerance 22 crosses the 55-off column',
      rows: ['wnfw', 'wwfw'], seed: [0, 0], tol: 22,
      want: ['####', '####'],
    },
    {
      name: 'tolerance 20 is 51 on the 0..255 scale, inclusive',
      rows: ['wab', 'www'], seed: [0, 0], tol: 20,
      want: ['##.', '###'],
    },
    {
      name: 'tolerance 100 takes the whole canvas',
      rows: ['wkt', 'hkn', 'kkk'], seed: [0, 0], tol: 100,
      want: ['###', '###', '###'],
    },
    {
      name: 'pixels touching only at corners do not connect, and a diagonal line holds the fill',
      rows: ['wkww', 'kwkw', 'wkwk', 'wwkw'], seed: [0, 0], tol: 0,
      want: ['#...', '....', '....', '....'],
    },
    {
      name: 'a half-transparent pixel of the seed colour is outside at 20',
      rows: ['wwhw', 'wwhw'], seed: [0, 0], tol: 20,
      want: ['##..', '##..'],
    },
    {
      name: 'seed on a half-transparent pixel excludes the opaque ones',
      rows: ['whh', 'www'], seed: [1, 0], tol: 20,
      want: ['.##', '...'],
    },
    {
      name: 'colours compare premultiplied: a faint white edge is near transparent, a stronger one is not',
      rows: ['tteggw', 'ttekkw'], seed: [0, 0], tol: 20,
      want: ['###...', '###...'],
    },
    {
      name: 'transparent pixels match whatever colour they hold, at tolerance 0',
      rows: ['tzk', 'ztk'], seed: [0, 0], tol: 0,
      want: ['##.', '##.'],
    },
    {
      name: 'an empty picture fills completely',
      rows: ['ttt', 'ttt'], seed: [2, 1], tol: 0,
      want: ['###', '###'],
    },
    {
      name: 'a U-shaped region fills both arms from one seed',
      rows: ['wkwkw', 'wkwkw', 'wkwkw', 'wwwkw', 'kkkkw'], seed: [2, 0], tol: 0,
      want: ['#.#..', '#.#..', '#.#..', '###..', '.....'],
    },
    {
      name: 'a seed outside the picture gives an empty mask',
      rows: ['ww'], seed: [5, 0], tol: 100,
      want: ['..'],
    },
  ];
  for (const c of cases) {
    const { data, w, h } = picture(c.rows, PAL);
    const m = floodMaskData(data, w, h, c.seed[0], c.seed[1], c.tol);
    assert.deepEqual(show(m, w, h), c.want, c.name);
  }
});

test('floodMaskData takes fractional seeds at their floor and leaves the pixels untouched', () => {
  const { data, w, h } = picture(['wk', 'wk'], PAL);
  const before = Uint8ClampedArray.from(data);
  const m = floodMaskData(data, w, h, 1.9, 0.2, 0);
  assert.deepEqual(show(m, w, h), ['.#', '.#']);
  assert.deepEqual(data, before);
});

test('floodMaskData fills a large spiral maze the same as a naive four-connected fill', () => {
  const w = 97, h = 89;
  const data = new Uint8ClampedArray(w * h * 4).fill(255);
  // Walls: every 4th row with a gap alternating left and right, every 4th column likewise.
  for (let y = 0; y < h; y += 4) for (let x = 0; x < w; x++) {
    const gap = (y / 4) % 2 ? x === 1 : x === w - 2;
    if (!gap) data.set([0, 0, 0, 255], (y * w + x) * 4);
  }
  for (let x = 10; x < w; x += 9) for (let y = 0; y < h; y++) {
    if ((y + x) % 5 !== 0) data.set([0, 0, 0, 255], (y * w + x) * 4);
  }
  const got = floodMaskData(data, w, h, 2, 2, 10);
  const want = new Uint8Array(w * h);
  const stack = [[2, 2]];
  const white = (i) => data[i * 4] === 255;
  while (stack.length) {
    const [x, y] = stack.pop();
    if (x < 0 || y < 0 || x >= w || y >= h) continue;
    const i = y * w + x;
    if (want[i] || !white(i)) continue;
    want[i] = 1;
    stack.push([x + 1, y], [x - 1, y], [x, y + 1], [x, y - 1]);
  }
  assert.deepEqual(got, want);
  assert.ok(want.reduce((s, v) => s + v, 0) > 100, 'the fixture fills a real region');
});

test('floodMaskData matches a naive four-connected fill on random pictures, seeded anywhere, and tells its area', () => {
  // Random walls of several densities: runs that turn back on the row they came from, reach
  // past it on both sides and touch the picture's edges all occur.
  let seed = 7;
  const rand = () => ((seed = (seed * 1103515245 + 12345) >>> 0) / 2 ** 32);
  for (const [w, h, density] of [[1, 9, 0.2], [9, 1, 0.2], [23, 17, 0.3], [40, 31, 0.45], [64, 48, 0.55]]) {
    const data = new Uint8ClampedArray(w * h * 4).fill(255);
    for (let i = 0; i < w * h; i++) if (rand() < density) data.set([0, 0, 0, 255], i * 4);
    for (const [sx, sy] of [[0, 0], [w - 1, h - 1], [w >> 1, h >> 1], [Math.floor(rand() * w), Math.floor(rand() * h)]]) {
      const want = new Uint8Array(w * h);
      const colour = data[(sy * w + sx) * 4];
      const stack = [[sx, sy]];
      while (stack.length) {
        const [x, y] = stack.pop();
        if (x < 0 || y < 0 || x >= w || y >= h) continue;
        const i = y * w + x;
        if (want[i] || data[i * 4] !== colour) continue;
        want[i] = 1;
        stack.push([x + 1, y], [x - 1, y], [x, y + 1], [x, y - 1]);
      }
      const area = {};
      assert.deepEqual(floodMaskData(data, w, h, sx, sy, 0, null, area), want, `${w} x ${h} at ${density}, seed ${sx},${sy}`);
      // the area told is the box and count of the filled pixels
      let x0 = w, y0 = h, x1 = 0, y1 = 0, count = 0;
      want.forEach((v, i) => {
        if (!v) return;
        count++;
        x0 = Math.min(x0, i % w); x1 = Math.max(x1, (i % w) + 1);
        y0 = Math.min(y0, Math.floor(i / w)); y1 = Math.max(y1, Math.floor(i / w) + 1);
      });
      assert.deepEqual(area, { x: x0, y: y0, w: x1 - x0, h: y1 - y0, count }, `area of ${w} x ${h}, seed ${sx},${sy}`);
    }
  }
});

import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  BUILTIN_BRUSHES, GROUP_TAGS, DOT_BRUSH, groupTag, upgradeBrushList, loadBrushes, saveBrushes,
  BRUSHES_KEY, BRUSH_VER_KEY,
} from '../../public/js/paint/brushes.js';
import { rr, smooth01, noiseField, alphaPixels } from '../../public/js/paint/noise.js';
import { TexCache } from '../../public/js/paint/tex-cache.js';
import { SHAPE_TIPS, NOISE_TIPS, noiseSide, drawBristle, drawStipple } from '../../public/js/paint/texture-shapes.js';
import { tipSide, radialStops, grainAlpha, hardEdgeAlpha, dotDiscs } from '../../public/js/paint/tip-shape.js';

function memoryStorage(init = {}) {
  const m = new Map(Object.entries(init));
  return { getItem: (k) => (m.has(k) ? m.get(k) : null), setItem: (k, v) => m.set(k, String(v)), map: m };
}

// A seeded uniform source so that generated masks are repeatable in tests.
function seeded(seed = 1) {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 4294967296;
  };
}

test('built-in list: 21 presets in order, group tags, dot pen', () => {
  assert.deepEqual(BUILTIN_BRUSHES.map((b) => b.id), ['pen', 'ink', 'fine', 'pencil', 'sketch', 'chalk', 'water', 'wash',
    'marker', 'brushpen', 'oil', 'flat', 'air', 'airhard', 'splatter', 'sand', 'sponge', 'drybrush', 'grunge', 'stipple', 'foliage']);
  const chalk = BUILTIN_BRUSHES.find((b) => b.id === 'chalk');
  assert.deepEqual(chalk, { id: 'chalk', group: 'Pencils', name: 'Chalk', tip: 'grain', hardness: 0.5, spacing: 0.15, flow: 0.9,
    pSize: true, pOp: false, variants: 4, rotate: true, scatter: 0.15, size: 24 });
  assert.equal(BUILTIN_BRUSHES.find((b) => b.id === 'drybrush').follow, true);
  assert.equal(groupTag('Texture'), '#e0c04a');
  assert.equal(groupTag('Custom'), GROUP_TAGS.Custom);
  assert.equal(groupTag('Mine'), '#888');
  assert.equal(groupTag('constructor'), '#888');
  assert.equal(DOT_BRUSH.tip, 'square');
  assert.equal(DOT_BRUSH.aa, 'off');
});

test('nothing usable stored gives the built-ins with opacity 100 and global stab and aa', () => {
  for (const stored of [null, 'not json', '{"a":1}', '[]', '"pen"']) {
    const st = memoryStorage(stored === null ? {} : { [BRUSHES_KEY]: stored });
    const list = loadBrushes(st);
    assert.equal(list.length, 21);
    for (const p of list) assert.deepEqual([p.opacity, p.stab, p.aa], [100, 'global', 'global']);
    assert.equal(st.getItem(BRUSH_VER_KEY), '2');
    list[0].size = 99;
    assert.equal(BUILTIN_BRUSHES[0].size, 8, 'built-ins are not shared with the list');
  }
});

test('version-1 list upgrade: dots splatter becomes the built-in, missing textures follow the last texture preset', () => {
  const v1 = [
    { id: 'pen', group: 'Pens', name: 'Pen', tip: 'round', size: 12, opacity: 80 },
    { id: 'splatter', group: 'Texture', name: 'Old splatter', tip: 'dots', spacing: 0.2, size: 55, opacity: 70, stab: 3 },
    { id: 'sand', group: 'Texture', name: 'My sand', tip: 'round', size: 5, opacity: 10 },
    { id: 'mine', group: 'Custom', name: 'Mine', tip: 'round', size: 2, opacity: 100 },
  ];
  const st = memoryStorage({ [BRUSHES_KEY]: JSON.stringify(v1), [BRUSH_VER_KEY]: '1' });
  const list = loadBrushes(st);
  assert.deepEqual(list.map((p) => p.id), ['pen', 'splatter', 'sand', 'sponge', 'drybrush', 'grunge', 'stipple', 'foliage', 'mine']);
  const sp = list[1];
  assert.deepEqual([sp.name, sp.tip, sp.spacing, sp.variants, sp.scatter, sp.size, sp.opacity, sp.stab],
    ['Splatter', 'splatter', 0.9, 6, 0.5, 55, 70, 3]);
  assert.equal(list[2].name, 'My sand', 'a preset whose tip is not dots is left alone');
  assert.deepEqual([list[3].opacity, list[3].stab, list[3].aa], [100, 'global', 'global']);
  assert.equal(st.getItem(BRUSH_VER_KEY), '2');
  assert.deepEqual(JSON.parse(st.getItem(BRUSHES_KEY)).map((p) => p.id), list.map((p) => p.id));
  // version 2 is not upgraded again
  const st2 = memoryStorage({ [BRUSHES_KEY]: JSON.stringify(v1), [BRUSH_VER_KEY]: '2' });
  assert.equal(loadBrushes(st2).length, 4);
});

test('upgrade without any texture preset appends the textures at the end', () => {
  const list = upgradeBrushList([{ id: 'pen', group: 'Pens', tip: 'round' }]);
  assert.deepEqual(list.map((p) => p.id), ['pen', 'splatter', 'sand', 'sponge', 'drybrush', 'grunge', 'stipple', 'foliage']);
});

test('saving the list stores its JSON, and reports storage refusal', () => {
  const st = memoryStorage();
  assert.equal(saveBrushes([{ id: 'a' }], st), true);
  assert.equal(st.getItem(BRUSHES_KEY), '[{"id":"a"}]');
  assert.equal(saveBrushes([], { setItem() { throw new Error('quota'); } }), false);
});

test('rr and smooth01', () => {
  assert.equal(rr(2, 6, () => 0.25), 3);
  const cases = [[0, 1, -1, 0], [0, 1, 0.5, 0.5], [0, 1, 2, 1], [0.4, 0.58, 0.49, 0.5],
    [1, 0, 0, 1], [1, 0, 1, 0], [1, 0, 2, 0], [1, 0, 0.5, 0.5], [0.72, 0.54, 0.3, 1]];
  for (const [e0, e1, v, want] of cases) assert.ok(Math.abs(smooth01(e0, e1, v) - want) < 1e-9, `${e0} ${e1} ${v}`);
});

test('noise field: values in 0..1, smooth, weighted by halving amplitudes', () => {
  const f = noiseField(40, 30, 8, 3, seeded(7));
  assert.equal(f.length, 1200);
  for (const v of f) assert.ok(v >= 0 && v <= 1);
  // neighbours differ little (smooth value noise)
  let maxStep = 0;
  for (let y = 0; y < 30; y++) for (let x = 1; x < 40; x++) maxStep = Math.max(maxStep, Math.abs(f[y * 40 + x] - f[y * 40 + x - 1]));
  assert.ok(maxStep < 0.5, `max step ${maxStep}`);
  // a constant source gives that constant (the amplitudes are normalised)
  const c = noiseField(10, 10, 3, 4, () => 0.6);
  for (const v of c) assert.ok(Math.abs(v - 0.6) < 1e-6);
  // grid points take their grid value exactly in a single octave
  const vals = [0.1, 0.9, 0.3, 0.7, 0.5, 0.2, 0.8, 0.4, 0.6, 0.0, 0.35, 0.65];
  let k = 0;
  const g = noiseField(4, 4, 2, 1, () => vals[k++ % vals.length]);
  // grid is (ceil(4/2)+2) = 4 wide: pixel (2, 0) is grid (1, 0) = 0.9, pixel (0, 2) is grid (0, 1) = 0.5
  assert.ok(Math.abs(g[2] - 0.9) < 1e-6 && Math.abs(g[8] - 0.5) < 1e-6);
});

test('alpha pixels are white, rounded and clamped', () => {
  const d = alphaPixels(2, (x, y) => [[-1, 0.5], [0.999, 2]][y][x]);
  assert.deepEqual([...d], [255, 255, 255, 0, 255, 255, 255, 128, 255, 255, 255, 255, 255, 255, 255, 255]);
});

test('texture cache: eight masks per key, then only picks; sixty keys, oldest dropped', () => {
  let made = 0;
  const cache = new TexCache((kind, s) => ({ kind, s, n: made++ }), seeded(3));
  const got = [];
  for (let i = 0; i < 9; i++) got.push(cache.get('sand', 40));
  assert.equal(made, 8);
  assert.ok(got.slice(0, 8).includes(got[8]));
  for (let i = 0; i < 20; i++) cache.get('sand', 40);
  assert.equal(made, 8);
  for (let i = 1; i <= 60; i++) cache.get('grunge', i);
  assert.equal(cache.has('sand', 40), false, 'the first key added is dropped at the 61st');
  assert.equal(cache.has('grunge', 1), true);
  assert.equal(cache.map.size, 60);
});

// A context that counts fills and records ellipse / arc centres and alphas.
function shapeRecorder() {
  const shapes = [];
  return {
    shapes,
    ctx: {
      globalAlpha: 1, fillStyle: '',
      beginPath() {}, closePath() {}, moveTo() {}, lineTo() {}, quadraticCurveTo() {},
      save() {}, restore() {}, translate() {}, rotate() {},
      ellipse(x, y, rx, ry) { shapes.push({ x, y, rx, ry, alpha: this.globalAlpha }); },
      arc(x, y, r) { shapes.push({ x, y, rx: r, ry: r, alpha: this.globalAlpha }); },
      fill() { this.fills = (this.fills || 0) + 1; },
    },
  };
}

test('stipple dot counts: 3 at size 4, 400 at size 300', () => {
  for (const [s, want] of [[4, 3], [40, 10], [300, 400]]) {
    const r = shapeRecorder();
    drawStipple(r.ctx, s, seeded(s));
    assert.equal(r.shapes.length, want, `size ${s}`);
    for (const d of r.shapes) assert.ok(d.rx >= 0.7 - 1e-9 && d.rx <= Math.max(1, Math.min(2.4, s / 18)) + 1e-9);
  }
});

test('bristle: 6..48 positions, some left out, all within the mask', () => {
  for (const s of [4, 40, 200]) {
    const n = Math.max(6, Math.min(48, Math.round(s / 2.2)));
    let total = 0;
    for (let seed = 1; seed <= 10; seed++) {
      const r = shapeRecorder();
      drawBristle(r.ctx, s, seeded(seed * 31 + s));
      assert.ok(r.shapes.length <= n);
      total += r.shapes.length;
      for (const b of r.shapes) {
        assert.equal(b.x, s / 2);
        assert.ok(b.y >= 0 && b.y <= s && b.alpha > 0 && b.alpha <= 1);
      }
    }
    assert.ok(total < n * 10, `some bristles are left out (size ${s})`);
    assert.ok(total > n * 10 * 0.6);
  }
});

test('every shape tip draws within its square with valid radii', () => {
  for (const [kind, draw] of Object.entries(SHAPE_TIPS)) {
    for (const s of [4, 40, 90]) {
      const r = shapeRecorder();
      draw(r.ctx, s, seeded(s + kind.length));
      assert.ok(r.ctx.fills > 0, `${kind} ${s} fills something`);
      for (const e of r.shapes) assert.ok(e.rx > 0 && e.ry > 0 && e.x >= -1 && e.x <= s + 1, `${kind} ${s}`);
      assert.equal(r.ctx.globalAlpha, 1, 'alpha reset');
    }
  }
});

test('noise tips: capped side, alpha 0 outside the outline, inside mostly porous', () => {
  assert.equal(noiseSide(400), 256);
  assert.equal(noiseSide(60), 60);
  for (const [kind, alphaOf] of Object.entries(NOISE_TIPS)) {
    const q = 64;
    const f = alphaOf(q, seeded(9));
    const corner = f(0, 0, 0);
    assert.equal(corner, 0, `${kind} corner`);
    let sum = 0;
    for (let y = 0; y < q; y++) for (let x = 0; x < q; x++) {
      const a = f(x, y, y * q + x);
      assert.ok(a >= 0 && a <= 1);
      sum += a;
    }
    assert.ok(sum > 0, `${kind} has some alpha`);
  }
});

test('tip shape maths', () => {
  for (const [size, want] of [[0.5, 4], [3.2, 4], [8, 8], [8.1, 9], [1000, 512]]) assert.equal(tipSide(size), want);
  assert.deepEqual(radialStops('round', 0.5, true), [[0, 1], [0.5, 1], [1, 0]]);
  assert.deepEqual(radialStops('round', 1, true), [[0, 1], [0.999, 1], [1, 0]]);
  assert.deepEqual(radialStops('grain', 0, false), [[0, 1], [0.999, 1], [1, 0]]);
  assert.deepEqual(radialStops('wet', 0.3, true), [[0, 0.45], [0.75, 0.6], [0.9, 1], [1, 0]]);
  const d = new Uint8ClampedArray([0, 0, 0, 109, 0, 0, 0, 110, 0, 0, 0, 255, 0, 0, 0, 0]);
  assert.deepEqual([...hardEdgeAlpha(d)].filter((_, i) => i % 4 === 3), [0, 255, 255, 0]);
  const us = [0.34, 0.5, 0.9];
  let k = 0;
  const g = grainAlpha(new Uint8ClampedArray([0, 0, 0, 200, 0, 0, 0, 200, 0, 0, 0, 100]), () => us[k++]);
  assert.deepEqual([g[3], g[7], g[11]], [0, 100, 90]);
  const discs = dotDiscs(40, seeded(5));
  assert.equal(discs.length, 9);
  for (const c of discs) assert.ok(Math.hypot(c.x - 20, c.y - 20) <= 17 + 1e-9 && c.r >= 0.6 && c.r <= 5.6 + 1e-9);
});

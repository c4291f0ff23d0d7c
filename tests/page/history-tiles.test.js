import test from 'node:test';
import assert from 'node:assert/strict';
import {
  TILE, TILE_OVERHEAD, diffTiles, applyTiles, tilesBytes, tilesBounds, clipRect, extractBlock, occupiedTiles, fillMaskTiles,
} from '../../public/js/core/tiles.js';

// A w x h RGBA raster filled with one colour.
function raster(w, h, rgba = [0, 0, 0, 0]) {
  const a = new Uint8ClampedArray(w * h * 4);
  for (let i = 0; i < a.length; i += 4) a.set(rgba, i);
  return a;
}

// Sets one pixel of a raster.
function poke(a, w, x, y, rgba) {
  a.set(rgba, (y * w + x) * 4);
}

test('diffTiles keeps only the tiles that changed', async (t) => {
  const w = 300, h = 200;
  const cases = [
    { name: 'nothing changed', pokes: [], tiles: [] },
    { name: 'one pixel at the origin', pokes: [[0, 0]], tiles: [[0, 0, 64, 64]] },
    { name: 'two pixels in one tile', pokes: [[70, 70], [100, 90]], tiles: [[64, 64, 64, 64]] },
    { name: 'a pixel in the ragged bottom-right tile', pokes: [[299, 199]], tiles: [[256, 192, 44, 8]] },
    { name: 'pixels in two tiles, row order', pokes: [[200, 10], [5, 130]], tiles: [[192, 0, 64, 64], [0, 128, 64, 64]] },
  ];
  for (const c of cases) {
    await t.test(c.name, () => {
      const before = raster(w, h, [10, 20, 30, 255]);
      const after = before.slice();
      for (const [x, y] of c.pokes) poke(after, w, x, y, [1, 2, 3, 4]);
      const tiles = diffTiles(before, after, w, h);
      assert.deepEqual(tiles.map((q) => [q.x, q.y, q.w, q.h]), c.tiles);
      for (const q of tiles) {
        assert.equal(q.before.length, q.w * q.h * 4);
        assert.deepEqual(q.before, extractBlock(before, w, q.x, q.y, q.w, q.h));
        assert.deepEqual(q.after, extractBlock(after, w, q.x, q.y, q.w, q.h));
      }
    });
  }
});

test('a change of alpha alone is a change', () => {
  const before = raster(8, 8, [0, 0, 0, 0]);
  const after = before.slice();
  after[3] = 1;
  assert.equal(diffTiles(before, after, 8, 8).length, 1);
});

test('applying the before side undoes and the after side redoes', () => {
  const w = 150, h = 140;
  const before = raster(w, h, [255, 255, 255, 255]);
  for (let i = 0; i < before.length; i++) before[i] = (i * 7) & 255;
  const after = before.slice();
  for (let y = 60; y < 75; y++) for (let x = 120; x < 150; x++) poke(after, w, x, y, [9, 9, 9, 9]);
  const tiles = diffTiles(before, after, w, h);
  const surface = after.slice();
  applyTiles(surface, w, tiles, 'before');
  assert.deepEqual(surface, before);
  applyTiles(surface, w, tiles, 'after');
  assert.deepEqual(surface, after);
});

test('a region diff reports tiles at surface coordinates', () => {
  // A 20 x 10 region cut from (500, 300) of a larger surface.
  const before = raster(20, 10);
  const after = before.slice();
  poke(after, 20, 19, 9, [1, 1, 1, 1]);
  const tiles = diffTiles(before, after, 20, 10, { x: 500, y: 300 });
  assert.deepEqual(tiles.map((q) => [q.x, q.y, q.w, q.h]), [[500, 300, 20, 10]]);
  const surface = raster(600, 400);
  applyTiles(surface, 600, tiles, 'after');
  assert.equal(surface[((309 * 600) + 519) * 4 + 3], 1);
  assert.equal(surface[((309 * 600) + 518) * 4 + 3], 0);
});

test('an unaligned byte view is still compared by whole pixels', () => {
  const buf = new Uint8ClampedArray(4 * 4 * 4 + 1);
  const before = buf.subarray(1);
  const after = before.slice();
  after[5] = 77;
  const tiles = diffTiles(before, after, 4, 4);
  assert.equal(tiles.length, 1);
});

test('mismatched raster sizes are refused', () => {
  assert.throws(() => diffTiles(raster(4, 4), raster(4, 5), 4, 4), /4 x 4/);
});

test('byte estimate grows with the kept tiles, bounds cover them', () => {
  const w = TILE * 3, h = TILE * 2;
  const before = raster(w, h, [9, 9, 9, 9]);
  const after = before.slice();
  poke(after, w, 1, 1, [1, 1, 1, 1]);
  poke(after, w, w - 1, h - 1, [1, 1, 1, 1]);
  const tiles = diffTiles(before, after, w, h);
  assert.equal(tiles.length, 2);
  assert.ok(tilesBytes(tiles) >= 2 * 2 * TILE * TILE * 4);
  assert.ok(tilesBytes(tiles) < 2 * w * h * 4);
  assert.deepEqual(tilesBounds(tiles), { x: 0, y: 0, w, h });
  assert.equal(tilesBounds([]), null);
});

test('a wholly transparent side is kept as null and written back as transparency', () => {
  const w = TILE * 2, h = TILE;
  const blank = raster(w, h);
  const filled = raster(w, h, [200, 10, 10, 255]);
  const tiles = diffTiles(blank, filled, w, h);
  assert.deepEqual(tiles.map((t) => [t.before, t.after === null]), [[null, false], [null, false]]);
  assert.equal(tilesBytes(tiles), 2 * (TILE * TILE * 4 + TILE_OVERHEAD));
  const back = filled.slice();
  applyTiles(back, w, tiles, 'before');
  assert.deepEqual(back, blank);
  applyTiles(back, w, tiles, 'after');
  assert.deepEqual(back, filled);
});

test('clipRect grows fractional edges outward and clips to the surface', () => {
  assert.deepEqual(clipRect({ x: 1.5, y: -3, w: 2.2, h: 10 }, 100, 5), { x: 1, y: 0, w: 3, h: 5 });
  assert.equal(clipRect({ x: 120, y: 0, w: 10, h: 10 }, 100, 100), null);
  assert.equal(clipRect({ x: 5, y: 5, w: 0, h: 10 }, 100, 100), null);
});

test('occupiedTiles finds the tiles holding any paint', async (t) => {
  const w = 300, h = 200;
  const cases = [
    { name: 'an empty raster', pokes: [], tiles: [] },
    { name: 'one faint pixel', pokes: [[[70, 5], [0, 0, 0, 1]]], tiles: [[64, 0, 64, 64]] },
    { name: 'the ragged corner and the origin', pokes: [[[299, 199], [9, 9, 9, 255]], [[0, 0], [1, 2, 3, 4]]], tiles: [[0, 0, 64, 64], [256, 192, 44, 8]] },
  ];
  for (const c of cases) {
    await t.test(c.name, () => {
      const a = raster(w, h);
      for (const [[x, y], rgba] of c.pokes) poke(a, w, x, y, rgba);
      assert.deepEqual(occupiedTiles(a, w, h).map((q) => [q.x, q.y, q.w, q.h]), c.tiles);
    });
  }
});

test('a mask fill changes the raster in place and gives the tiles a comparison would, without one', () => {
  const W = 150, H = 100; // edge tiles are smaller
  const painted = () => {
    const a = raster(W, H);
    for (let y = 20; y < 80; y++) for (let x = 30; x < 140; x++) a.set([10, 200, 30, 128], (y * W + x) * 4);
    return a;
  };
  const maskOf = (fn) => Uint8Array.from({ length: W * H }, (_, i) => (fn(i % W, Math.floor(i / W)) ? 1 : 0));
  const red = [255, 0, 0, 255];
  const cases = [
    ['a whole empty raster', () => raster(W, H), maskOf(() => true), red],
    ['part of a painted raster', painted, maskOf((x, y) => x > 50 && y < 70 && (x + y) % 3), red],
    ['pixels already of the colour change nothing', () => raster(W, H, red), maskOf((x) => x < 90), red],
    ['erasing', painted, maskOf((x, y) => y > 40), [0, 0, 0, 0]],
    ['an empty mask', painted, maskOf(() => false), red],
  ];
  for (const [what, make, mask, rgba] of cases) {
    const before = make();
    const want = Uint8ClampedArray.from(before);
    mask.forEach((m, i) => { if (m) want.set(rgba, i * 4); });
    const bytes = Uint8ClampedArray.from(before);
    const got = fillMaskTiles(bytes, W, H, mask, rgba);
    assert.deepEqual(bytes, want, what);
    const expected = diffTiles(before, want, W, H);
    assert.deepEqual(got.tiles, expected, what);
    assert.deepEqual(got.box, tilesBounds(expected), what);
    assert.equal(got.any, mask.some((m) => m), what);
    // undoing and redoing through the tiles gives each side back
    const back = Uint8ClampedArray.from(bytes);
    applyTiles(back, W, got.tiles, 'before');
    assert.deepEqual(back, before, what);
    applyTiles(back, W, got.tiles, 'after');
    assert.deepEqual(back, want, what);
  }
});

// The time-lapse recording: snapshots kept as GIF frame blocks, the picking
// rule of the export, and the joined file byte for byte against encodeGIF of
// the same snapshots.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { encodeGIF } from '../../public/js/features/gif.js';
import {
  addSnapshot, pickFrames, timelapseGIF, snapshotSize, TIMELAPSE_MAX,
} from '../../public/js/features/timelapse-record.js';

// A small snapshot whose pixels tell it apart from the others.
function snapshot(n, width = 6, height = 4) {
  const data = new Uint8Array(width * height * 4);
  for (let p = 0; p < width * height; p++) data.set([(n * 7 + p) & 255, (n * 13) & 255, p * 9 & 255, 255], p * 4);
  return { width, height, data, n };
}

test('snapshots are at most 720 pixels on the longer side and never enlarged', () => {
  const cases = [
    [2480, 3508, 509, 720],
    [3508, 2480, 720, 509],
    [1440, 720, 720, 360],
    [500, 300, 500, 300],
    [720, 720, 720, 720],
    [1, 10000, 1, 720],
  ];
  for (const [w, h, sw, sh] of cases) assert.deepEqual(snapshotSize(w, h), { width: sw, height: sh }, `${w} x ${h}`);
});

test('a recording keeps 900 snapshots; the export picks every third of 900 and repeats the last 8 times', () => {
  const rec = { on: true, frames: [] };
  const shots = [];
  for (let n = 0; n < 1000; n++) {
    const s = snapshot(n, 2, 2);
    if (addSnapshot(rec, s)) shots.push(s);
  }
  assert.equal(rec.frames.length, TIMELAPSE_MAX);
  assert.equal(shots.length, 900);
  const picked = pickFrames(shots);
  assert.equal(picked.length, 308);
  assert.deepEqual(picked.slice(0, 4).map((s) => s.n), [0, 3, 6, 9]);
  assert.equal(picked[299].n, 897);
  assert.deepEqual(picked.slice(300).map((s) => s.n), new Array(8).fill(899));
  assert.deepEqual(timelapseGIF(rec.frames), encodeGIF(picked, { delay: 8 }));
});

test('frames of another size drop out; the joined file is encodeGIF of the same snapshots', () => {
  const cases = [
    { name: 'two snapshots give 2 + 8 frames', shots: [snapshot(0), snapshot(1)], want: [0, 1, 1, 1, 1, 1, 1, 1, 1, 1] },
    {
      name: 'another document size in the middle is left out',
      shots: [snapshot(0), snapshot(1, 3, 5), snapshot(2), snapshot(3, 3, 5), snapshot(4)],
      want: [0, 2, 4, 4, 4, 4, 4, 4, 4, 4, 4],
    },
    {
      name: '445 kept frames of one size among others: step 2',
      shots: Array.from({ length: 890 }, (_, n) => (n % 2 ? snapshot(n, 3, 5) : snapshot(n))),
      want: [...Array.from({ length: 223 }, (_, i) => i * 4), ...new Array(8).fill(888)],
    },
  ];
  for (const c of cases) {
    const rec = { on: true, frames: [] };
    for (const s of c.shots) addSnapshot(rec, s);
    const picked = pickFrames(c.shots);
    assert.deepEqual(picked.map((s) => s.n), c.want, c.name);
    assert.deepEqual(timelapseGIF(rec.frames), encodeGIF(picked, { delay: 8 }), c.name);
  }
});

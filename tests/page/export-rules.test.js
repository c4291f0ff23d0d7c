// Export rules without a canvas: names, sizes, frame plans, GIF delays, the
// base64 of large files and the status bar's mode text.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  exportName, layerFileName, scaledSize, exportFps, gifDelay, animPlan, bytesToBase64, gifDataURL,
} from '../../public/js/features/export-rules.js';
import { modeLabelText } from '../../public/js/features/mode-label.js';

test('names: an empty field exports as Untitled; layer files count from 01', () => {
  for (const [text, want] of [['  Sky  ', 'Sky'], ['', 'Untitled'], ['   ', 'Untitled'], [null, 'Untitled']]) {
    assert.equal(exportName(text), want);
  }
  assert.equal(layerFileName('Sky', 0, 'Paper'), 'Sky - 01 Paper');
  assert.equal(layerFileName('Sky', 11, 'Ink'), 'Sky - 12 Ink');
  assert.equal(layerFileName('Sky', 99, 'x'), 'Sky - 100 x');
});

test('sizes round and never fall below one pixel', () => {
  const cases = [[800, 600, 0.25, 200, 150], [3, 3, 0.25, 1, 1], [5, 7, 0.5, 3, 4], [64, 32, 4, 256, 128], [1, 1, 0.25, 1, 1]];
  for (const [w, h, s, ww, hh] of cases) assert.deepEqual(scaledSize(w, h, s), { width: ww, height: hh }, `${w}x${h}@${s}`);
});

test('frames per second: empty or 0 is 8, limited to 1..50; the delay in hundredths', () => {
  const cases = [['', 8, 13], ['0', 8, 13], [0, 8, 13], [8, 8, 13], [10, 10, 10], [24, 24, 4], [50, 50, 2], [1, 1, 100],
    [99, 50, 2], [-3, 1, 100], ['abc', 8, 13], [0.5, 1, 100]];
  for (const [value, fps, delay] of cases) {
    assert.equal(exportFps(value), fps, String(value));
    assert.equal(gifDelay(value), delay, String(value));
  }
});

test('animation frames: the pool, the background and a pool of one', () => {
  const L = (name, visible = true) => ({ name, visible });
  const paperABC = [L('Paper'), L('A'), L('B', false), L('C')];
  const cases = [
    { layers: paperABC, opts: { all: false, bg: true }, want: { background: 0, frames: [1, 3] } },
    { layers: paperABC, opts: { all: true, bg: true }, want: { background: 0, frames: [1, 2, 3] } },
    { layers: paperABC, opts: { all: false, bg: false }, want: { background: null, frames: [0, 1, 3] } },
    { layers: [L('Paper', false), L('Only')], opts: { bg: true }, want: { background: null, frames: [1] } },
    { layers: [L('A', false), L('B', false)], opts: { bg: true }, want: { background: null, frames: [] } },
  ];
  for (const c of cases) assert.deepEqual(animPlan(c.layers, c.opts), c.want, JSON.stringify(c.opts));
});

test('base64 of files larger than one 32 768-byte piece matches the standard text', () => {
  for (const n of [0, 1, 2, 3, 32767, 32768, 32769, 100000]) {
    const bytes = new Uint8Array(n).map((_, i) => (i * 37 + (i >> 8)) & 255);
    assert.equal(bytesToBase64(bytes), Buffer.from(bytes).toString('base64'), `${n} bytes`);
  }
  assert.equal(gifDataURL(Uint8Array.of(0x47, 0x49, 0x46)), 'data:image/gif;base64,R0lG');
});

test('the mode field joins the modes that apply', () => {
  const cases = [
    [{ transparent: false, onion: false, recording: false, frames: 3 }, ''],
    [{ transparent: true, onion: false, recording: false, frames: 0 }, 'Transparent colour'],
    [{ transparent: false, onion: true, recording: true, frames: 12 }, 'Onion skin · ● REC 12'],
    [{ transparent: true, onion: true, recording: true, frames: 0 }, 'Transparent colour · Onion skin · ● REC 0'],
    [{ transparent: false, onion: false, recording: false, frames: 40 }, ''],
  ];
  for (const [modes, want] of cases) assert.equal(modeLabelText(modes), want);
});

// Export, animation and time-lapse against the real host: every format
// through the Export dialog lands in Exports and decodes (ImageMagick and
// omggif read the files), sizes, the animated GIF's frames, each layer as a
// PNG, a WebP the host encodes for a canvas that cannot, the time-lapse
// recording and its export, onion skin and frame stepping.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { GifReader } from 'omggif';
import { e2eSuite, pressArrows } from './helpers.js';
import { menuPath, waitToast, setField, chooseTool, readState, nextFrames, layerPixel } from './harness.js';

const s = e2eSuite();

// The PNG file of RGBA pixels (8-bit, no filter), for project fixtures.
function pngOf(width, height, rgba) {
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const out = Buffer.alloc(12 + data.length);
    out.writeUInt32BE(data.length, 0);
    body.copy(out, 4);
    out.writeUInt32BE(zlib.crc32(body), 8 + data.length);
    return out;
  };
  const head = Buffer.alloc(13);
  head.writeUInt32BE(width, 0);
  head.writeUInt32BE(height, 4);
  head.set([8, 6, 0, 0, 0], 8);
  const rows = Buffer.alloc(height * (width * 4 + 1));
  for (let y = 0; y < height; y++) Buffer.from(rgba.buffer, y * width * 4, width * 4).copy(rows, y * (width * 4 + 1) + 1);
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', head),
    chunk('IDAT', zlib.deflateSync(rows)), chunk('IEND', Buffer.alloc(0))]);
}

// Opens a project made from layers bottom first ({name, visible, fill:
// [[x, y, w, h, [r, g, b, a]]]}) as an artist opens a file: through File ▸
// Open… in the studio, or the gallery's Open file… button when no document is open.
async function openProject(page, name, width, height, layers) {
  const pngs = layers.map((l) => {
    const rgba = new Uint8Array(width * height * 4);
    for (const [x, y, w, h, colour] of l.fill || []) {
      for (let yy = y; yy < y + h; yy++) for (let xx = x; xx < x + w; xx++) rgba.set(colour, (yy * width + xx) * 4);
    }
    return 'data:image/png;base64,' + pngOf(width, height, rgba).toString('base64');
  });
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'ombrel-fixture-'));
  const file = path.join(dir, `${name || 'fixture'}.brv`);
  fs.writeFileSync(file, JSON.stringify({
    thumb: pngs[0], app: 'Ombrel', format: 'brv', version: 1, width, height, active: layers.length - 1,
    anim: { onion: false, fps: 8 },
    layers: layers.map((l, i) => ({ name: l.name, visible: l.visible !== false, opacity: 1, blend: 'source-over', alphaLock: false, clip: false, lock: false, png: pngs[i] })),
  }));
  const chooser = page.waitForEvent('filechooser');
  if (await page.evaluate(() => !!window.__ombrel.state.state.doc)) await menuPath(page, 'File', 'Open…');
  else await page.click('#gOpenFileBtn');
  await (await chooser).setFiles(file);
  const loaded = ({ w, h, n }) => {
    const d = window.__ombrel.state.state.doc;
    return d && d.width === w && d.height === h && d.layers.length === n && !document.getElementById('leaveDialog').open;
  };
  const want = { w: width, h: height, n: layers.length };
  // Leaving the document before asks first: the test does not keep it.
  const first = await page.waitForFunction(({ want, src }) => (document.getElementById('leaveDialog').open ? 'leave'
    : new Function('a', `return (${src})(a)`)(want) && 'open'), { want, src: loaded.toString() });
  if (await first.jsonValue() === 'leave') await page.click('#leaveDiscard');
  await page.waitForFunction(loaded, want);
  fs.rmSync(dir, { recursive: true, force: true });
  await page.fill('#projName', name);
}

// The Exports folder of the suite's host.
function exportsDir() {
  return path.join(s.host.dirs.projects, 'Exports');
}

// Exports through File ▸ Export ▸ {entry} (or Animated GIF) with the dialog's settings; returns the written path.
async function exportVia(page, entry, { name, scale, fps, from, bg } = {}) {
  if (entry === 'agif') await menuPath(page, 'File', 'Export animation (GIF)…');
  else await menuPath(page, 'File', 'Export', entry);
  await page.waitForSelector('#exportDialog[open]');
  if (name !== undefined) await setField(page, '#exName', name);
  if (scale !== undefined) await setField(page, '#exScale', String(scale));
  if (fps !== undefined) await setField(page, '#exFps', String(fps));
  if (from !== undefined) await setField(page, '#exFrames', from);
  if (bg !== undefined) await setField(page, '#exBg', bg);
  // The message of an earlier export may still show: wait for this one's.
  const before = await page.textContent('#toast');
  await page.click('#exGo');
  await page.waitForFunction((before) => {
    const t = document.getElementById('toast').textContent;
    return t !== before && /^Export(ed to| failed)/.test(t);
  }, before, { timeout: 30000 });
  const text = await page.textContent('#toast');
  assert.match(text, /^Exported to /);
  return text.slice('Exported to '.length);
}

// What ImageMagick reads in the file, in one run of it: the number of
// pictures (frames), the first one's width and height, and its RGBA bytes.
// It prints one line per picture ahead of the bytes, the first giving the count.
function decode(file) {
  const out = execFileSync('convert', [file, '-depth', '8', '-format', '%n %w %h\n', '-identify', '-delete', '1--1', 'rgba:-'],
    { maxBuffer: 1 << 28 });
  let end = out.indexOf(10);
  const [frames, width, height] = out.subarray(0, end).toString('latin1').split(' ').map(Number);
  for (let i = 1; i < frames; i++) end = out.indexOf(10, end + 1);
  const rgba = out.subarray(end + 1);
  assert.equal(rgba.length, width * height * 4, `the RGBA bytes of ${file}`);
  return { frames, width, height, rgba };
}

// Frame count, width and height as ImageMagick reads the file.
function identify(file) {
  const { frames, width, height } = decode(file);
  return { frames, width, height };
}

// [r, g, b, a] of pixel (x, y) in RGBA bytes of width w.
function px(bytes, w, x, y) {
  const i = (y * w + x) * 4;
  return [bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]];
}

function near(got, want, tol, what) {
  got.forEach((v, i) => assert.ok(Math.abs(v - want[i]) <= tol, `${what}: ${got} against ${want}`));
}

// 40 x 20: red on the left half, see-through on the right, and two pixels of
// blue at alpha 127 and 128.
const WHITE = [255, 255, 255, 255];
const HALF_RED = [{ name: 'Art', fill: [[0, 0, 20, 20, [255, 0, 0, 255]], [30, 5, 1, 1, [0, 0, 255, 127]], [32, 5, 1, 1, [0, 0, 255, 128]]] }];

s.test('each format lands in Exports with its extension and decodes with its transparency rule', async (page) => {
  await openProject(page, 'Formats', 40, 20, HALF_RED);
  const alpha = [(await layerPixel(page, null, 30, 5))[3], (await layerPixel(page, null, 32, 5))[3]];
  assert.deepEqual(alpha, [127, 128], 'the fixture holds alpha 127 and 128');
  const cases = [
    { entry: 'PNG…', ext: 'png', magic: [0x89, 0x50, 0x4e, 0x47], clear: [0, 0, 0, 0], tol: 0 },
    { entry: 'JPEG…', ext: 'jpg', magic: [0xff, 0xd8, 0xff], clear: [255, 255, 255, 255], tol: 6 },
    { entry: 'WebP…', ext: 'webp', magic: [0x52, 0x49, 0x46, 0x46], clear: [0, 0, 0, 0], tol: 16, alphaOnly: true },
    { entry: 'GIF…', ext: 'gif', magic: [0x47, 0x49, 0x46, 0x38], clear: [0, 0, 0, 0], tol: 0, alphaOnly: true },
  ];
  const decoded = {};
  for (const c of cases) {
    const file = await exportVia(page, c.entry, { name: 'Formats' });
    assert.equal(file, path.join(exportsDir(), `Formats.${c.ext}`));
    const bytes = fs.readFileSync(file);
    assert.deepEqual([...bytes.subarray(0, c.magic.length)], c.magic, c.ext);
    const { rgba, ...size } = decode(file);
    assert.deepEqual(size, { frames: 1, width: 40, height: 20 }, c.ext);
    near(px(rgba, 40, 5, 5), [255, 0, 0, 255], c.tol, `${c.ext} red`);
    const clear = px(rgba, 40, 35, 15);
    if (c.alphaOnly) assert.equal(clear[3], 0, `${c.ext} see-through`);
    else near(clear, c.clear, c.tol, `${c.ext} see-through area`);
    decoded[c.ext] = rgba;
  }
  // GIF cuts alpha at 128: 127 is see-through, 128 opaque.
  const gif = decoded.gif;
  assert.equal(px(gif, 40, 30, 5)[3], 0);
  assert.equal(px(gif, 40, 32, 5)[3], 255);
});

s.test('400% enlarges by nearest neighbour, 25% shrinks; an empty name exports as Untitled and Escape exports nothing', async (page) => {
  await openProject(page, '', 8, 4, [{ name: 'Dots', fill: [[0, 0, 4, 4, [0, 0, 0, 255]], [4, 0, 4, 4, [255, 255, 255, 255]], [1, 1, 1, 1, [0, 255, 0, 255]]] }]);
  const big = await exportVia(page, 'PNG…', { name: '  ', scale: 4 });
  assert.equal(path.basename(big), 'Untitled.png');
  const { rgba, ...size } = decode(big);
  assert.deepEqual(size, { frames: 1, width: 32, height: 16 });
  for (let y = 0; y < 16; y++) {
    for (let x = 0; x < 32; x++) {
      const sx = x >> 2;
      const sy = y >> 2;
      const want = sx === 1 && sy === 1 ? [0, 255, 0, 255] : sx < 4 ? [0, 0, 0, 255] : [255, 255, 255, 255];
      assert.deepEqual(px(rgba, 32, x, y), want, `(${x}, ${y})`);
    }
  }
  const small = await exportVia(page, 'PNG…', { name: 'Small', scale: 0.25 });
  assert.deepEqual(identify(small), { frames: 1, width: 2, height: 1 });
  // Escape after a successful export closes the dialog without another one.
  const before = fs.statSync(big).mtimeMs;
  await menuPath(page, 'File', 'Export', 'PNG…');
  await page.waitForSelector('#exportDialog[open]');
  assert.equal(await page.inputValue('#exName'), 'Untitled', 'the name is refilled at each opening');
  assert.equal(await page.inputValue('#exScale'), '0.25', 'the size is kept between openings');
  const sent = [];
  page.on('request', (r) => { if (r.url().includes('/api/export')) sent.push(r.url()); });
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.getElementById('exportDialog').open);
  await nextFrames(page, 2);
  assert.deepEqual(sent, [], 'no export is asked for');
  assert.equal(fs.statSync(big).mtimeMs, before);
  assert.deepEqual(fs.readdirSync(exportsDir()).filter((f) => f.startsWith('Small') || f.startsWith('Untitled')).sort(), ['Small.png', 'Untitled.png']);
});

s.test('the animated GIF of Paper, A, B (hidden) and C with the background has two frames', async (page) => {
  await openProject(page, 'Walk', 30, 20, [
    { name: 'Paper', fill: [[0, 0, 30, 20, WHITE]] },
    { name: 'A', fill: [[0, 0, 10, 10, [255, 0, 0, 255]]] },
    { name: 'B', visible: false, fill: [[10, 0, 10, 10, [0, 255, 0, 255]]] },
    { name: 'C', fill: [[20, 10, 10, 10, [0, 0, 255, 255]]] },
  ]);
  await menuPath(page, 'File', 'Export animation (GIF)…');
  await page.waitForSelector('#exportDialog[open]');
  const shown = await page.evaluate(() => ({
    on: document.querySelector('#exFormat button.on').textContent,
    hint: document.getElementById('exHint').textContent,
    anim: !document.getElementById('exAnim').classList.contains('hidden'),
    quality: !document.getElementById('exQualityRow').classList.contains('hidden'),
    preview: [document.getElementById('exPreview').width, document.getElementById('exPreview').height],
  }));
  assert.deepEqual(shown, {
    on: 'Animated GIF',
    hint: 'Each layer becomes one frame, bottom layer first. Hide a layer to skip it.',
    anim: true,
    quality: false,
    preview: [300, 200],
  });
  await page.click('#exCancel');
  const file = await exportVia(page, 'agif', { name: 'Walk', fps: '' });
  assert.equal(identify(file).frames, 2);
  const reader = new GifReader(fs.readFileSync(file));
  assert.equal(reader.numFrames(), 2);
  const frames = [0, 1].map((i) => {
    const out = new Uint8Array(30 * 20 * 4);
    reader.decodeAndBlitFrameRGBA(i, out);
    return { out, delay: reader.frameInfo(i).delay };
  });
  assert.deepEqual(frames.map((f) => f.delay), [13, 13], 'an empty rate is 8 fps');
  // frame 1: A over Paper; frame 2: C over Paper; B never shows
  assert.deepEqual(px(frames[0].out, 30, 5, 5), [255, 0, 0, 255]);
  assert.deepEqual(px(frames[0].out, 30, 25, 15), [255, 255, 255, 255]);
  assert.deepEqual(px(frames[1].out, 30, 5, 5), [255, 255, 255, 255]);
  assert.deepEqual(px(frames[1].out, 30, 25, 15), [0, 0, 255, 255]);
  assert.deepEqual(px(frames[1].out, 30, 15, 5), [255, 255, 255, 255]);
  // All layers, no background: four frames.
  const all = await exportVia(page, 'agif', { name: 'Walk all', fps: 24, from: 'all', bg: false });
  assert.equal(identify(all).frames, 4);
  assert.equal(new GifReader(fs.readFileSync(all)).frameInfo(0).delay, 4);
});

s.test('an animation of no frames fails with its message', async (page) => {
  await openProject(page, 'Empty', 20, 20, [{ name: 'A', visible: false }, { name: 'B', visible: false }]);
  await menuPath(page, 'File', 'Export animation (GIF)…');
  await page.waitForSelector('#exportDialog[open]');
  await page.click('#exGo');
  assert.equal(await waitToast(page, /^Export failed/), 'Export failed: No frames: add some layers first');
});

s.test('"Export each layer as PNG" sends every layer from the bottom up, hidden ones too', async (page) => {
  await openProject(page, 'Stack', 24, 12, [
    { name: 'Paper', fill: [[0, 0, 24, 12, WHITE]] },
    { name: 'Ink', visible: false, fill: [[0, 0, 4, 4, [0, 0, 0, 255]]] },
    { name: 'Colour', fill: [[10, 0, 4, 4, [255, 0, 0, 255]]] },
  ]);
  await menuPath(page, 'File', 'Export each layer as PNG');
  assert.equal(await waitToast(page, /^Exported 3 layers/), 'Exported 3 layers into the Exports folder');
  const names = ['Stack - 01 Paper.png', 'Stack - 02 Ink.png', 'Stack - 03 Colour.png'];
  const times = names.map((n) => fs.statSync(path.join(exportsDir(), n)).mtimeMs);
  assert.deepEqual([...times].sort((a, b) => a - b), times, 'sent bottom first');
  const [, ink] = names.map((n) => {
    const { rgba, ...size } = decode(path.join(exportsDir(), n));
    assert.deepEqual(size, { frames: 1, width: 24, height: 12 }, n);
    return rgba;
  });
  assert.deepEqual(px(ink, 24, 1, 1), [0, 0, 0, 255], 'the hidden layer keeps its own pixels');
  assert.equal(px(ink, 24, 20, 10)[3], 0, 'a layer file holds only that layer');
});

s.test('a canvas without a WebP encoder hands a PNG to the host, which writes a real WebP', async (page) => {
  // The engine of the desktop window answers image/webp with a PNG; so does this page now.
  await page.addInitScript(() => {
    const real = HTMLCanvasElement.prototype.toDataURL;
    HTMLCanvasElement.prototype.toDataURL = function (type, q) {
      return real.call(this, type === 'image/webp' ? 'image/png' : type, q);
    };
  });
  await page.reload();
  await page.waitForFunction(() => !!window.__ombrel);
  const sent = [];
  page.on('request', (r) => { if (r.url().endsWith('/api/export-png')) sent.push(JSON.parse(r.postData())); });
  await openProject(page, 'Web', 40, 20, HALF_RED);
  const file = await exportVia(page, 'WebP…', { name: 'Web' });
  assert.equal(sent.length, 1);
  assert.deepEqual(Object.keys(sent[0]), ['name', 'ext', 'data', 'quality']);
  assert.equal(sent[0].ext, 'webp');
  assert.ok(sent[0].data.startsWith('data:image/png;base64,'));
  assert.equal(sent[0].quality, 0.92);
  const bytes = fs.readFileSync(file);
  assert.equal(bytes.subarray(0, 4).toString('latin1'), 'RIFF');
  assert.equal(bytes.subarray(8, 12).toString('latin1'), 'WEBP');
  const { rgba, ...size } = decode(file);
  assert.deepEqual(size, { frames: 1, width: 40, height: 20 });
  near(px(rgba, 40, 5, 5), [255, 0, 0, 255], 16, 'red');
  assert.equal(px(rgba, 40, 35, 15)[3], 0, 'see-through kept');
}, { ownPage: true });   // adds a script that runs at every load of its page

s.test('Print… shows the picture alone in a new window; a blocked window gets a message', async (page) => {
  await openProject(page, 'Print <me>', 30, 20, [{ name: 'Paper', fill: [[0, 0, 30, 20, [10, 200, 30, 255]]] }]);
  const popup = page.waitForEvent('popup');
  await menuPath(page, 'File', 'Print…');
  const win = await popup;
  await win.waitForSelector('img');
  const shown = await win.evaluate(() => ({
    title: document.title,
    style: document.querySelector('style').textContent,
    src: document.querySelector('img').src.slice(0, 22),
    size: [document.querySelector('img').naturalWidth, document.querySelector('img').naturalHeight],
  }));
  await win.close();
  assert.deepEqual(shown, {
    title: 'Print <me>',
    style: 'body{margin:0}img{max-width:100%;max-height:100vh;display:block;margin:auto}',
    src: 'data:image/png;base64,',
    size: [30, 20],
  });
  // A web view that refuses new windows: the browser's window.open itself is replaced, as no control can refuse it.
  await page.evaluate(() => { window.open = () => null; });
  await menuPath(page, 'File', 'Print…');
  assert.equal(await waitToast(page, /pop-ups/), 'Allow pop-ups to print');
});

// The recording's frame count and the mode field.
function recording(page) {
  return readState(page, (o) => ({
    frames: o.state.timelapse.frames.length,
    on: o.state.timelapse.on,
    mode: document.getElementById('stMode').textContent,
  }));
}

// n recorded changes: Move-tool arrow nudges of the active layer, to and fro.
async function changes(page, n) {
  await pressArrows(page, Array.from({ length: n }, (_, i) => (i % 2 ? 'ArrowLeft' : 'ArrowRight')));
}

// A document with a white paper and an inked layer, the Move tool chosen.
async function nudgeDoc(page, name, w, h) {
  await openProject(page, name, w, h, [{ name: 'Paper', fill: [[0, 0, w, h, WHITE]] }, { name: 'Ink', fill: [[2, 2, 6, 6, [20, 40, 200, 255]]] }]);
  await chooseTool(page, 'move');
}

s.test('a 1000-change recording keeps 900 snapshots and exports 308 frames; undo adds none', async (page) => {
  await nudgeDoc(page, 'Lapse', 60, 40);
  await menuPath(page, 'File', 'Time-lapse', 'Start recording');
  assert.equal(await waitToast(page, /^Time-lapse/), 'Time-lapse recording: every change becomes a frame');
  assert.deepEqual(await recording(page), { frames: 0, on: true, mode: '● REC 0' });
  await changes(page, 3);
  assert.deepEqual(await recording(page), { frames: 3, on: true, mode: '● REC 3' });
  await page.click('#undoBtn');
  await page.keyboard.press('Control+Shift+Z');
  assert.equal((await recording(page)).frames, 3, 'undo and redo add no snapshot');
  await changes(page, 997);
  assert.deepEqual(await recording(page), { frames: 900, on: true, mode: '● REC 900' });
  await menuPath(page, 'File', 'Time-lapse', 'Export time-lapse GIF (900 frames)');
  assert.match(await waitToast(page, /^Time-lapse saved to/, { timeout: 60000 }), /Lapse time-lapse\.gif$/);
  const file = path.join(exportsDir(), 'Lapse time-lapse.gif');
  assert.deepEqual(identify(file), { frames: 308, width: 60, height: 40 });
  const reader = new GifReader(fs.readFileSync(file));
  assert.equal(reader.frameInfo(0).delay, 8);
  assert.equal(reader.loopCount(), 0);
  // A snapshot is the picture over white: the ink in its 5-bit colour, the paper white.
  const first = new Uint8Array(60 * 40 * 4);
  reader.decodeAndBlitFrameRGBA(0, first);
  assert.deepEqual(px(first, 60, 5, 5), [16, 41, 206, 255]);
  assert.deepEqual(px(first, 60, 40, 30), [255, 255, 255, 255]);
  // Pausing keeps the frames; throwing away empties them.
  await menuPath(page, 'File', 'Time-lapse', 'Pause recording');
  assert.equal(await waitToast(page, /paused/), 'Time-lapse paused (900 frames)');
  assert.deepEqual(await recording(page), { frames: 900, on: false, mode: '' });
  await menuPath(page, 'File', 'Time-lapse', 'Throw away the recording');
  assert.deepEqual(await recording(page), { frames: 0, on: false, mode: '' });
}, { timeout: 300000 });

s.test('time-lapse frames of another canvas size are dropped from the export', async (page) => {
  await nudgeDoc(page, 'One', 60, 40);
  await menuPath(page, 'File', 'Time-lapse', 'Start recording');
  await changes(page, 3);
  await nudgeDoc(page, 'Two', 30, 30);
  const opened = (await recording(page)).frames;
  await changes(page, 2);
  const { frames } = await recording(page);
  assert.equal(frames, opened + 2);
  await page.fill('#projName', 'Sizes');
  await menuPath(page, 'File', 'Time-lapse', `Export time-lapse GIF (${frames} frames)`);
  await waitToast(page, /^Time-lapse saved to/, { timeout: 30000 });
  // the three of the first document, then the last of them 8 more times
  assert.deepEqual(identify(path.join(exportsDir(), 'Sizes time-lapse.gif')), { frames: 3 + 8, width: 60, height: 40 });
});

s.test('onion skin, frame stepping, adding frames, settings and the player', async (page) => {
  await openProject(page, 'Frames', 40, 20, [
    { name: 'Paper', fill: [[0, 0, 40, 20, WHITE]] },
    { name: 'Layer 1', fill: [[0, 0, 10, 10, [255, 0, 0, 255]]] },
  ]);
  await menuPath(page, 'Animation', 'Onion skin mode');
  assert.equal(await page.textContent('#stMode'), 'Onion skin');
  assert.equal(await readState(page, (o) => o.state.anim.onion), true);
  await menuPath(page, 'Animation', 'Add frame');
  await menuPath(page, 'Animation', 'Add frame');
  assert.deepEqual(await readState(page, (o) => o.state.state.doc.layers.map((l) => l.name)), ['Paper', 'Layer 1', 'Frame 2', 'Frame 3']);
  await page.keyboard.press(',');
  assert.equal(await waitToast(page, /^Frame /), 'Frame 3 of 4: Frame 2');
  for (let i = 0; i < 3; i++) await page.keyboard.press(',');
  assert.equal(await waitToast(page, /^Frame 1/), 'Frame 1 of 4: Paper');
  await page.keyboard.press('.');
  assert.equal(await waitToast(page, /^Frame 2/), 'Frame 2 of 4: Layer 1');
  // Settings: OK stores the values and hands rate and background to the export dialog.
  await menuPath(page, 'Animation', 'Animation settings…');
  await page.waitForSelector('#formDialog[open]');
  assert.equal(await page.textContent('#fdTitle'), 'Animation settings');
  await setField(page, '#f_fps_n', 12);
  await setField(page, '#f_bg', false);
  await page.click('#fdOk');
  // OK is applied by the dialog's close event, a task of its own: wait for it.
  await page.waitForFunction(() => !document.getElementById('formDialog').open && window.__ombrel.state.anim.fps === 12);
  assert.deepEqual(await readState(page, (o) => ({ ...o.state.anim })), { onion: true, onionCount: 1, bg: false, fps: 12 });
  assert.deepEqual(await page.evaluate(() => [document.getElementById('exFps').value, document.getElementById('exBg').checked]), ['12', false]);
  // Without a background, a new frame counts the bottom layer too.
  await menuPath(page, 'Animation', 'Add frame');
  assert.equal(await readState(page, (o) => o.state.state.doc.layers[2].name), 'Frame 5');
  // The player: five visible frames, no background, never enlarged.
  await menuPath(page, 'Animation', 'Play preview…');
  await page.waitForSelector('#formDialog[open] #animPlayer');
  assert.equal(await page.textContent('#fdTitle'), 'Animation preview (5 frames)');
  assert.equal(await page.textContent('#fdOk'), 'Close');
  assert.deepEqual(await page.evaluate(() => [animPlayer.width, animPlayer.height]), [40, 20]);
  await page.click('#fdOk');
  assert.equal(await readState(page, (o) => o.state.exportUi.playerTimer), 0, 'closing stops the player');
  await menuPath(page, 'Animation', 'Onion skin mode');
  assert.equal(await page.textContent('#stMode'), '');
});

s.test('the player with no visible layer says there are no frames', async (page) => {
  await openProject(page, 'None', 20, 20, [{ name: 'A', visible: false }]);
  await menuPath(page, 'Animation', 'Play preview…');
  assert.equal(await waitToast(page, /^No frames/), 'No frames yet: each layer is one frame');
  assert.equal(await page.evaluate(() => document.getElementById('formDialog').open), false);
});

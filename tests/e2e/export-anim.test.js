// Export, animation and time-lapse against the real host: every format
// through the Export dialog lands in Exports and decodes (ImageMagick and
// omggif read the files), sizes, the animated GIF's frames, each layer as a
// PNG, a WebP the host encodes for a canvas that cannot, the time-lapse
// recording and its export, onion skin and frame stepping.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { GifReader } from 'omggif';
import { e2eSuite } from './helpers.js';

const s = e2eSuite();

// Builds a document from layers bottom first: {name, visible, fill: [[x, y, w, h, css]]}.
// Fixture set-up only; everything after it goes through menus, keys and dialogs.
function makeDoc(page, name, w, h, layers) {
  return page.evaluate(({ name, w, h, layers }) => {
    const { project, documentOps: D, state: S } = window.__ombrel;
    const doc = project.newDoc(name, w, h, 'transparent');
    doc.layers.length = 0;
    for (const spec of layers) {
      const l = D.makeLayer(spec.name, { visible: spec.visible !== false });
      const ctx = S.canvases.get(l.id).getContext('2d');
      for (const [x, y, fw, fh, css] of spec.fill || []) { ctx.fillStyle = css; ctx.fillRect(x, y, fw, fh); }
      doc.layers.push(l);
    }
    doc.active = doc.layers.length - 1;
    window.__ombrel.render.requestRender();
  }, { name, w, h, layers });
}

// The Exports folder of the suite's host.
function exportsDir() {
  return path.join(s.host.dirs.projects, 'Exports');
}

// Waits for a toast that matches re; returns its text.
async function toastMatching(page, re, timeout = 20000) {
  await page.waitForFunction((src) => new RegExp(src).test(document.getElementById('toast').textContent), re.source, { timeout });
  return page.textContent('#toast');
}

// Runs a menu entry by its labels (menu title, entry, optional submenu entry).
async function menu(page, title, label, sub) {
  await page.click(`#menubar [data-menu="${title}"]`);
  const row = page.locator('.menu[data-level="0"] .mi').filter({ has: page.locator('.ml', { hasText: label }) }).first();
  if (sub === undefined) { await row.click(); return; }
  await row.hover();
  await page.locator('.menu[data-level="1"] .mi').filter({ has: page.locator('.ml', { hasText: sub }) }).first().click();
}

// Exports through File ▸ Export ▸ {entry} with the dialog's settings; returns the written path.
async function exportVia(page, entry, { name, scale, fps, from, bg } = {}) {
  if (entry === 'agif') await menu(page, 'File', 'Export animation (GIF)…');
  else await menu(page, 'File', 'Export', entry);
  await page.waitForSelector('#exportDialog[open]');
  if (name !== undefined) await page.fill('#exName', name);
  if (scale !== undefined) await page.selectOption('#exScale', String(scale));
  if (fps !== undefined) await page.fill('#exFps', String(fps));
  if (from !== undefined) await page.selectOption('#exFrames', from);
  if (bg !== undefined) await page.setChecked('#exBg', bg);
  await page.evaluate(() => { document.getElementById('toast').textContent = ''; });
  await page.click('#exGo');
  const text = await toastMatching(page, /^Export(ed to| failed)/);
  assert.match(text, /^Exported to /);
  return text.slice('Exported to '.length);
}

// Frame count, width and height as ImageMagick reads the file.
function identify(file) {
  const out = execFileSync('identify', ['-format', '%w %h\n', file], { encoding: 'utf8' }).trim().split('\n');
  const [w, h] = out[0].split(' ').map(Number);
  return { frames: out.length, width: w, height: h };
}

// The file's first picture as RGBA bytes, decoded by ImageMagick.
function rgbaOf(file) {
  return execFileSync('convert', [`${file}[0]`, '-depth', '8', 'rgba:-'], { maxBuffer: 1 << 28 });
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
const HALF_RED = [{ name: 'Art', fill: [[0, 0, 20, 20, '#ff0000'], [30, 5, 1, 1, 'rgba(0, 0, 255, 0.498)'], [32, 5, 1, 1, 'rgba(0, 0, 255, 0.502)']] }];

s.test('each format lands in Exports with its extension and decodes with its transparency rule', async (page) => {
  await makeDoc(page, 'Formats', 40, 20, HALF_RED);
  const alpha = await page.evaluate(() => {
    const o = window.__ombrel;
    const d = o.state.canvases.get(o.documentOps.active().id).getContext('2d').getImageData(30, 5, 3, 1).data;
    return [d[3], d[11]];
  });
  assert.deepEqual(alpha, [127, 128], 'the fixture holds alpha 127 and 128');
  const cases = [
    { entry: 'PNG…', ext: 'png', magic: [0x89, 0x50, 0x4e, 0x47], clear: [0, 0, 0, 0], tol: 0 },
    { entry: 'JPEG…', ext: 'jpg', magic: [0xff, 0xd8, 0xff], clear: [255, 255, 255, 255], tol: 6 },
    { entry: 'WebP…', ext: 'webp', magic: [0x52, 0x49, 0x46, 0x46], clear: [0, 0, 0, 0], tol: 8, alphaOnly: true },
    { entry: 'GIF…', ext: 'gif', magic: [0x47, 0x49, 0x46, 0x38], clear: [0, 0, 0, 0], tol: 0, alphaOnly: true },
  ];
  for (const c of cases) {
    const file = await exportVia(page, c.entry, { name: 'Formats' });
    assert.equal(file, path.join(exportsDir(), `Formats.${c.ext}`));
    const bytes = fs.readFileSync(file);
    assert.deepEqual([...bytes.subarray(0, c.magic.length)], c.magic, c.ext);
    assert.deepEqual(identify(file), { frames: 1, width: 40, height: 20 }, c.ext);
    const rgba = rgbaOf(file);
    near(px(rgba, 40, 5, 5), [255, 0, 0, 255], c.tol, `${c.ext} red`);
    const clear = px(rgba, 40, 35, 15);
    if (c.alphaOnly) assert.equal(clear[3], 0, `${c.ext} see-through`);
    else near(clear, c.clear, c.tol, `${c.ext} see-through area`);
  }
  // GIF cuts alpha at 128: 127 is see-through, 128 opaque.
  const gif = rgbaOf(path.join(exportsDir(), 'Formats.gif'));
  assert.equal(px(gif, 40, 30, 5)[3], 0);
  assert.equal(px(gif, 40, 32, 5)[3], 255);
});

s.test('400% enlarges by nearest neighbour, 25% shrinks; an empty name exports as Untitled and Escape exports nothing', async (page) => {
  await makeDoc(page, '', 8, 4, [{ name: 'Dots', fill: [[0, 0, 4, 4, '#000000'], [4, 0, 4, 4, '#ffffff'], [1, 1, 1, 1, '#00ff00']] }]);
  const big = await exportVia(page, 'PNG…', { name: '  ', scale: 4 });
  assert.equal(path.basename(big), 'Untitled.png');
  assert.deepEqual(identify(big), { frames: 1, width: 32, height: 16 });
  const rgba = rgbaOf(big);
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
  await menu(page, 'File', 'Export', 'PNG…');
  await page.waitForSelector('#exportDialog[open]');
  assert.equal(await page.inputValue('#exName'), 'Untitled', 'the name is refilled at each opening');
  assert.equal(await page.inputValue('#exScale'), '0.25', 'the size is kept between openings');
  await page.keyboard.press('Escape');
  await page.waitForTimeout(400);
  assert.equal(await page.evaluate(() => document.getElementById('exportDialog').open), false);
  assert.equal(fs.statSync(big).mtimeMs, before);
  assert.deepEqual(fs.readdirSync(exportsDir()).filter((f) => f.startsWith('Small') || f.startsWith('Untitled')).sort(), ['Small.png', 'Untitled.png']);
});

s.test('the animated GIF of Paper, A, B (hidden) and C with the background has two frames', async (page) => {
  await makeDoc(page, 'Walk', 30, 20, [
    { name: 'Paper', fill: [[0, 0, 30, 20, '#ffffff']] },
    { name: 'A', fill: [[0, 0, 10, 10, '#ff0000']] },
    { name: 'B', visible: false, fill: [[10, 0, 10, 10, '#00ff00']] },
    { name: 'C', fill: [[20, 10, 10, 10, '#0000ff']] },
  ]);
  await menu(page, 'File', 'Export animation (GIF)…');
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
  await makeDoc(page, 'Empty', 20, 20, [{ name: 'A', visible: false }, { name: 'B', visible: false }]);
  await menu(page, 'File', 'Export animation (GIF)…');
  await page.waitForSelector('#exportDialog[open]');
  await page.click('#exGo');
  assert.equal(await toastMatching(page, /^Export failed/), 'Export failed: No frames: add some layers first');
});

s.test('"Export each layer as PNG" sends every layer from the bottom up, hidden ones too', async (page) => {
  await makeDoc(page, 'Stack', 24, 12, [
    { name: 'Paper', fill: [[0, 0, 24, 12, '#ffffff']] },
    { name: 'Ink', visible: false, fill: [[0, 0, 4, 4, '#000000']] },
    { name: 'Colour', fill: [[10, 0, 4, 4, '#ff0000']] },
  ]);
  await page.fill('#projName', 'Stack');
  await menu(page, 'File', 'Export each layer as PNG');
  assert.equal(await toastMatching(page, /^Exported 3 layers/), 'Exported 3 layers into the Exports folder');
  const names = ['Stack - 01 Paper.png', 'Stack - 02 Ink.png', 'Stack - 03 Colour.png'];
  const times = names.map((n) => fs.statSync(path.join(exportsDir(), n)).mtimeMs);
  assert.deepEqual([...times].sort((a, b) => a - b), times, 'sent bottom first');
  for (const n of names) assert.deepEqual(identify(path.join(exportsDir(), n)), { frames: 1, width: 24, height: 12 });
  const ink = rgbaOf(path.join(exportsDir(), names[1]));
  assert.deepEqual(px(ink, 24, 1, 1), [0, 0, 0, 255], 'the hidden layer keeps its own pixels');
  assert.equal(px(ink, 24, 20, 10)[3], 0, 'a layer file holds only that layer');
});

s.test('a canvas without a WebP encoder hands a PNG to the host, which writes a real WebP', async (page) => {
  // The engine of the desktop window answers image/webp with a PNG; so does this page now.
  await page.evaluate(() => {
    const real = HTMLCanvasElement.prototype.toDataURL;
    HTMLCanvasElement.prototype.toDataURL = function (type, q) {
      return real.call(this, type === 'image/webp' ? 'image/png' : type, q);
    };
  });
  const sent = [];
  page.on('request', (r) => { if (r.url().endsWith('/api/export-png')) sent.push(JSON.parse(r.postData())); });
  await makeDoc(page, 'Web', 40, 20, HALF_RED);
  const file = await exportVia(page, 'WebP…', { name: 'Web' });
  assert.equal(sent.length, 1);
  assert.deepEqual(Object.keys(sent[0]), ['name', 'ext', 'data', 'quality']);
  assert.equal(sent[0].ext, 'webp');
  assert.ok(sent[0].data.startsWith('data:image/png;base64,'));
  assert.equal(sent[0].quality, 0.92);
  const bytes = fs.readFileSync(file);
  assert.equal(bytes.subarray(0, 4).toString('latin1'), 'RIFF');
  assert.equal(bytes.subarray(8, 12).toString('latin1'), 'WEBP');
  assert.deepEqual(identify(file), { frames: 1, width: 40, height: 20 });
  const rgba = rgbaOf(file);
  near(px(rgba, 40, 5, 5), [255, 0, 0, 255], 8, 'red');
  assert.equal(px(rgba, 40, 35, 15)[3], 0, 'see-through kept');
});

// The recording's frame count and the mode field.
function recording(page) {
  return page.evaluate(() => ({
    frames: window.__ombrel.state.timelapse.frames.length,
    on: window.__ombrel.state.timelapse.on,
    mode: document.getElementById('stMode').textContent,
  }));
}

// n recorded changes of the active layer (each one history entry).
function changes(page, n) {
  return page.evaluate((n) => {
    const { history: H, documentOps: D } = window.__ombrel;
    for (let i = 0; i < n; i++) H.pxOp(D.active(), (ctx) => { ctx.fillStyle = `rgb(${i % 256}, ${(i * 7) % 256}, 90)`; ctx.fillRect(i % 50, (i >> 3) % 30, 6, 6); });
  }, n);
}

s.test('a 1000-change recording keeps 900 snapshots and exports 308 frames; undo adds none', async (page) => {
  await makeDoc(page, 'Lapse', 60, 40, [{ name: 'Paper', fill: [[0, 0, 60, 40, '#ffffff']] }, { name: 'Ink' }]);
  await menu(page, 'File', 'Time-lapse', 'Start recording');
  assert.equal(await toastMatching(page, /^Time-lapse/), 'Time-lapse recording: every change becomes a frame');
  assert.deepEqual(await recording(page), { frames: 0, on: true, mode: '● REC 0' });
  await changes(page, 3);
  assert.deepEqual(await recording(page), { frames: 3, on: true, mode: '● REC 3' });
  await page.click('#undoBtn');
  await page.keyboard.press('Control+Shift+Z');
  assert.equal((await recording(page)).frames, 3, 'undo and redo add no snapshot');
  await changes(page, 997);
  assert.deepEqual(await recording(page), { frames: 900, on: true, mode: '● REC 900' });
  await page.fill('#projName', 'Lapse');
  await menu(page, 'File', 'Time-lapse', 'Export time-lapse GIF (900 frames)');
  assert.match(await toastMatching(page, /^Time-lapse saved to/), /Lapse time-lapse\.gif$/);
  const file = path.join(exportsDir(), 'Lapse time-lapse.gif');
  assert.deepEqual(identify(file), { frames: 308, width: 60, height: 40 });
  const reader = new GifReader(fs.readFileSync(file));
  assert.equal(reader.frameInfo(0).delay, 8);
  assert.equal(reader.loopCount(), 0);
  // Pausing keeps the frames; throwing away empties them.
  await menu(page, 'File', 'Time-lapse', 'Pause recording');
  assert.equal(await toastMatching(page, /paused/), 'Time-lapse paused (900 frames)');
  assert.deepEqual(await recording(page), { frames: 900, on: false, mode: '' });
  await menu(page, 'File', 'Time-lapse', 'Throw away the recording');
  assert.deepEqual(await recording(page), { frames: 0, on: false, mode: '' });
}, { timeout: 240000 });

s.test('time-lapse frames of another canvas size are dropped from the export', async (page) => {
  await makeDoc(page, 'One', 60, 40, [{ name: 'Paper', fill: [[0, 0, 60, 40, '#ffffff']] }, { name: 'Ink' }]);
  await menu(page, 'File', 'Time-lapse', 'Start recording');
  await changes(page, 3);
  await makeDoc(page, 'Two', 30, 30, [{ name: 'Paper', fill: [[0, 0, 30, 30, '#ffffff']] }, { name: 'Ink' }]);
  assert.equal((await recording(page)).frames, 3, 'opening another document records nothing');
  await changes(page, 2);
  const { frames } = await recording(page);
  assert.equal(frames, 5);
  await page.fill('#projName', 'Sizes');
  await menu(page, 'File', 'Time-lapse', `Export time-lapse GIF (${frames} frames)`);
  await toastMatching(page, /^Time-lapse saved to/);
  assert.deepEqual(identify(path.join(exportsDir(), 'Sizes time-lapse.gif')), { frames: 3 + 8, width: 60, height: 40 });
});

s.test('onion skin, frame stepping, adding frames, settings and the player', async (page) => {
  await makeDoc(page, 'Frames', 40, 20, [
    { name: 'Paper', fill: [[0, 0, 40, 20, '#ffffff']] },
    { name: 'Layer 1', fill: [[0, 0, 10, 10, '#ff0000']] },
  ]);
  await menu(page, 'Animation', 'Onion skin mode');
  assert.equal(await page.textContent('#stMode'), 'Onion skin');
  assert.equal(await page.evaluate(() => window.__ombrel.state.anim.onion), true);
  await menu(page, 'Animation', 'Add frame');
  await menu(page, 'Animation', 'Add frame');
  const names = await page.evaluate(() => window.__ombrel.state.state.doc.layers.map((l) => l.name));
  assert.deepEqual(names, ['Paper', 'Layer 1', 'Frame 2', 'Frame 3']);
  await page.keyboard.press(',');
  assert.equal(await toastMatching(page, /^Frame /), 'Frame 3 of 4: Frame 2');
  await page.keyboard.press(',');
  await page.keyboard.press(',');
  await page.keyboard.press(',');
  assert.equal(await toastMatching(page, /^Frame 1/), 'Frame 1 of 4: Paper');
  await page.keyboard.press('.');
  assert.equal(await toastMatching(page, /^Frame 2/), 'Frame 2 of 4: Layer 1');
  // Settings: OK stores the values and hands rate and background to the export dialog.
  await menu(page, 'Animation', 'Animation settings…');
  await page.waitForSelector('#formDialog[open]');
  assert.equal(await page.textContent('#fdTitle'), 'Animation settings');
  await page.fill('#f_fps_n', '12');
  await page.dispatchEvent('#f_fps_n', 'input');
  await page.setChecked('#f_bg', false);
  await page.click('#fdOk');
  assert.deepEqual(await page.evaluate(() => ({ ...window.__ombrel.state.anim })), { onion: true, onionCount: 1, bg: false, fps: 12 });
  assert.deepEqual(await page.evaluate(() => [document.getElementById('exFps').value, document.getElementById('exBg').checked]), ['12', false]);
  // Without a background, a new frame counts the bottom layer too.
  await menu(page, 'Animation', 'Add frame');
  assert.equal(await page.evaluate(() => window.__ombrel.state.state.doc.layers[2].name), 'Frame 5');
  // The player: four visible frames, no background, never enlarged.
  await menu(page, 'Animation', 'Play preview…');
  await page.waitForSelector('#formDialog[open] #animPlayer');
  assert.equal(await page.textContent('#fdTitle'), 'Animation preview (5 frames)');
  assert.equal(await page.textContent('#fdOk'), 'Close');
  assert.deepEqual(await page.evaluate(() => [animPlayer.width, animPlayer.height]), [40, 20]);
  await page.click('#fdOk');
  assert.equal(await page.evaluate(() => window.__ombrel.state.exportUi.playerTimer), 0, 'closing stops the player');
  // Onion skin off again.
  await menu(page, 'Animation', 'Onion skin mode');
  assert.equal(await page.textContent('#stMode'), '');
});

s.test('the player with no visible layer says there are no frames', async (page) => {
  await makeDoc(page, 'None', 20, 20, [{ name: 'A', visible: false }]);
  await menu(page, 'Animation', 'Play preview…');
  assert.equal(await toastMatching(page, /^No frames/), 'No frames yet: each layer is one frame');
  assert.equal(await page.evaluate(() => document.getElementById('formDialog').open), false);
});

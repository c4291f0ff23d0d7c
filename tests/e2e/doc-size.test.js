// The Edit menu's size commands through their forms: Image size (Keep the
// shape, Sharp pixels), Canvas size with its anchor, Canvas expansion's
// limit, Rotate and Flip canvas and Crop to selection, each one undo step
// that undoes and redoes the size and every layer.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { e2eSuite } from './helpers.js';
import {
  newDoc, studio, drag, setField, docState, layerPixels, layerPixel, menuPath, waitToast,
} from './harness.js';
import { pngBytes } from './studio-input.js';

const s = e2eSuite();

// Opens a picture file as a new document through File ▸ Open….
async function openPicture(page, w, h, px) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'ombrel-size-'));
  const file = path.join(dir, 'Picture.png');
  fs.writeFileSync(file, pngBytes(w, h, px));
  const chooser = page.waitForEvent('filechooser');
  await menuPath(page, 'File', 'Open…');
  await (await chooser).setFiles(file);
  // leaving a changed document asks first: the test does not keep it
  const first = await page.waitForFunction(() => (document.getElementById('leaveDialog').open ? 'leave'
    : window.__ombrel.state.state.doc?.name === 'Picture' && 'open'));
  if (await first.jsonValue() === 'leave') await page.click('#leaveDiscard');
  await page.waitForFunction(({ w, h }) => {
    const d = window.__ombrel.state.state.doc;
    return d && d.name === 'Picture' && d.width === w && d.height === h;
  }, { w, h });
  fs.rmSync(dir, { recursive: true, force: true });
}

// Runs a size form from the Edit menu with field values, then OK.
async function sizeForm(page, entry, values) {
  await menuPath(page, 'Edit', entry);
  await page.waitForFunction(() => document.getElementById('formDialog').open);
  for (const [id, v] of Object.entries(values)) await setField(page, `#f_${id}`, v);
  await page.click('#fdOk');
}

const sizeIs = (page, w, h) => page.waitForFunction(({ w, h }) => {
  const d = window.__ombrel.state.state.doc;
  return d.width === w && d.height === h;
}, { w, h });

// Undo and redo each take the whole change back and bring it again.
async function undoRedo(page, before, after) {
  await page.keyboard.press('Control+z');
  await sizeIs(page, before.width, before.height);
  assert.deepEqual((await layerPixels(page)).data, before.data, 'undo restores every pixel');
  await page.keyboard.press('Control+y');
  await sizeIs(page, after.width, after.height);
  assert.deepEqual((await layerPixels(page)).data, after.data, 'redo brings the change back');
}

s.test('Image size: 4000 x 2000 to width 1000 keeps the shape; Sharp pixels doubles 64 x 64 into 2 x 2 blocks', async (page) => {
  await newDoc(page, { width: 4000, height: 2000 });
  await sizeForm(page, 'Image size…', { w: 1000 });
  await sizeIs(page, 1000, 500);
  // a 64 x 64 checker of single pixels
  await openPicture(page, 64, 64, (x, y) => ((x + y) % 2 ? [0, 0, 0, 255] : [255, 255, 255, 255]));
  const before = await layerPixels(page);
  await sizeForm(page, 'Image size…', { w: 128, mode: 'pixel' });
  await sizeIs(page, 128, 128);
  const after = await layerPixels(page);
  let wrong = 0;
  for (let y = 0; y < 128; y++) {
    for (let x = 0; x < 128; x++) {
      const want = ((x >> 1) + (y >> 1)) % 2 ? 0 : 255;
      if (after.data[(y * 128 + x) * 4] !== want) wrong++;
    }
  }
  assert.equal(wrong, 0, 'every pixel became a hard 2 x 2 block');
  await undoRedo(page, before, after);
});

s.test('Canvas size with Centre: 100 to 103 puts the old pixels at (2, 2), to 97 at (-1, -1); expansion allows 8000 and refuses 8001', async (page) => {
  const at = await studio(page, 100, 100);
  // a 3 x 3 mark at (10, 10) shows where the old picture went
  await page.keyboard.press('m');
  await page.click('[data-opt="selMode"] button[data-value="rect"]');
  await drag(page, at, [10, 10], [13, 13]);
  await page.keyboard.press('n');
  await page.mouse.click(at.x + 11.5, at.y + 11.5);
  await page.keyboard.press('Control+d');
  await page.waitForFunction(() => !window.__ombrel.state.state.sel);
  const alpha = async (x, y) => (await layerPixel(page, null, x, y))[3];
  assert.deepEqual([await alpha(10, 10), await alpha(12, 12), await alpha(9, 9), await alpha(13, 13)], [255, 255, 0, 0], 'the mark');
  const cases = [
    { size: 103, at: 12 },
    { size: 97, at: 9 },
  ];
  for (const c of cases) {
    const before = await layerPixels(page);
    await sizeForm(page, 'Canvas size…', { w: c.size, h: c.size });
    await sizeIs(page, c.size, c.size);
    const got = [await alpha(c.at - 1, c.at - 1), await alpha(c.at, c.at), await alpha(c.at + 2, c.at + 2), await alpha(c.at + 3, c.at + 3)];
    assert.deepEqual(got, [0, 255, 255, 0], `${c.size}: the mark moved to (${c.at}, ${c.at})`);
    await undoRedo(page, before, await layerPixels(page));
    await page.keyboard.press('Control+z');
    await sizeIs(page, 100, 100);
  }
  await sizeForm(page, 'Canvas expansion…', { left: 4000, right: 3901 });
  await waitToast(page, 'That would be bigger than 8000 px');
  assert.equal((await docState(page)).width, 100, 'nothing changed');
  // a margin below 0 is refused by the field itself: the form stays open and changes nothing
  await sizeForm(page, 'Canvas expansion…', { top: -5 });
  assert.equal(await page.evaluate(() => document.getElementById('formDialog').open), true, 'the form waits for a valid margin');
  await page.click('#fdCancel');
  await page.waitForFunction(() => !document.getElementById('formDialog').open);
  assert.equal((await docState(page)).width, 100);
  await sizeForm(page, 'Canvas expansion…', { left: 4000, right: 3900, top: 3 });
  await sizeIs(page, 8000, 103);
  assert.deepEqual([await alpha(4009, 12), await alpha(4010, 13)], [0, 255], 'the old picture at (left, top)');
});

s.test('Rotate canvas right twice turns the picture upside down; Flip and Crop to selection are one step each', async (page) => {
  await newDoc(page, { width: 16, height: 16 });
  // 30 x 20, each pixel its own colour
  const px = (x, y) => [x * 8, y * 12, 100, 255];
  await openPicture(page, 30, 20, px);
  const original = await layerPixels(page);
  await menuPath(page, 'Edit', 'Rotate canvas right');
  await sizeIs(page, 20, 30);
  assert.deepEqual(await layerPixel(page, null, 19, 0), px(0, 0), 'the top left went to the top right');
  await menuPath(page, 'Edit', 'Rotate canvas right');
  await sizeIs(page, 30, 20);
  assert.deepEqual(await layerPixel(page, null, 29, 19), px(0, 0), 'upside down');
  assert.deepEqual(await layerPixel(page, null, 0, 0), px(29, 19));
  await menuPath(page, 'Edit', 'Rotate canvas left');
  await menuPath(page, 'Edit', 'Rotate canvas left');
  await sizeIs(page, 30, 20);
  assert.deepEqual((await layerPixels(page)).data, original.data, 'left twice turns it back');
  const undo = (await docState(page)).undo;
  await menuPath(page, 'Edit', 'Flip canvas horizontally');
  await page.waitForFunction((n) => window.__ombrel.state.hist.undo.length === n + 1, undo);
  assert.deepEqual(await layerPixel(page, null, 29, 0), px(0, 0));
  await menuPath(page, 'Edit', 'Flip canvas vertically');
  await page.waitForFunction((n) => window.__ombrel.state.hist.undo.length === n + 2, undo);
  assert.deepEqual(await layerPixel(page, null, 29, 19), px(0, 0));
  await page.keyboard.press('Control+z');
  await page.keyboard.press('Control+z');
  await page.waitForFunction((n) => window.__ombrel.state.hist.undo.length === n, undo);
  assert.deepEqual((await layerPixels(page)).data, original.data, 'both flips undone');
  // crop to the selection's box
  const at = await page.evaluate(() => {
    const r = document.getElementById('view').getBoundingClientRect();
    return { x: r.left, y: r.top, scale: r.width / window.__ombrel.state.state.doc.width };
  });
  await page.keyboard.press('m');
  await page.click('[data-opt="selMode"] button[data-value="rect"]');
  const pt = (x, y) => [x * at.scale, y * at.scale];
  await drag(page, { x: at.x, y: at.y }, pt(5, 4), pt(15, 10));
  const box = await page.evaluate(() => { const q = window.__ombrel.state.state.sel; return [q.x, q.y, q.w, q.h].map(Math.round); });
  await menuPath(page, 'Edit', 'Crop to selection');
  await sizeIs(page, box[2], box[3]);
  assert.deepEqual(await layerPixel(page, null, 0, 0), px(box[0], box[1]), 'the box\'s top left is the new origin');
  await page.keyboard.press('Control+z');
  await sizeIs(page, 30, 20);
});

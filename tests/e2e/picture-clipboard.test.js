// Pictures coming in as layers, driven through the menus and keys: copy and
// paste put pixels back where they were on a new layer (through the internal
// copy and through the system clipboard), an elliptical copy keeps its shape,
// a large picture opened as a layer is shrunk and centred, and the Transform
// tool then holds what came in.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { e2eSuite, plainBytes } from './helpers.js';
import {
  studio, drag, readState, docState, layerPixels, layerPixel, menuPath, waitToast, alphaAt,
  fillRect as fillWithTools,
} from './harness.js';
import { pngBytes } from './studio-input.js';

const s = e2eSuite();

// Fills a rectangle with the main colour (Select, then Fill selection) and deselects.
const fillRect = (page, at, x, y, w, h) => fillWithTools(page, at, null, [x, y, w, h]);

// The region the transform in progress lifted, or null.
const tfRegion = (page) => readState(page, (o) => o.state.state.tf?.region ?? null);

// Waits for a layer count.
const layerCount = (page, n) => page.waitForFunction((n) => window.__ombrel.state.state.doc.layers.length === n, n);

s.test('copy without a selection and paste: a new layer above holds the same pixels at (0, 0), lifted by the Transform tool', async (page) => {
  const at = await studio(page, 100, 60);
  await fillRect(page, at, 10, 10, 30, 20);
  const original = await layerPixels(page);
  const cases = [
    { name: 'the internal copy (clipboard not readable)', grant: false },
    { name: 'the system clipboard', grant: true },
  ];
  for (const c of cases) {
    if (c.grant) await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
    await page.click('#layerList .layer-row[data-i="0"]');
    await page.waitForFunction(() => window.__ombrel.state.state.doc.active === 0);
    const n = (await docState(page)).layers.length;
    await page.keyboard.press('Control+c');
    await waitToast(page, 'Copied');
    if (c.grant) {
      // the copy reached the system clipboard as a PNG, so the paste reads it from there
      await page.waitForFunction(async () => {
        const items = await navigator.clipboard.read().catch(() => []);
        return items.some((i) => i.types.includes('image/png'));
      });
    }
    await page.keyboard.press('Control+v');
    await layerCount(page, n + 1);
    const st = await docState(page);
    assert.equal(st.active, 1, `${c.name}: directly above the layer it came from`);
    assert.equal(st.layers[1].name, 'Pasted');
    assert.equal(st.tool, 'operation', `${c.name}: the Transform tool is chosen`);
    assert.deepEqual(await tfRegion(page), { x: 10, y: 10, w: 30, h: 20 }, `${c.name}: the pasted content is in the box`);
    await page.keyboard.press('Enter');
    assert.deepEqual((await layerPixels(page, 1)).data, original.data, `${c.name}: pixels back in place`);
  }
}, { ownContext: true });   // grants clipboard permissions to its context

s.test('an elliptical copy has transparent corners and pastes back lined up; cut clears and is refused on a locked layer', async (page) => {
  const at = await studio(page, 100, 60);
  await fillRect(page, at, 0, 0, 100, 60);
  await page.keyboard.press('m');
  await page.click('[data-opt="selMode"] button[data-value="ellipse"]');
  await drag(page, at, [20, 10], [60, 50]);
  await page.keyboard.press('Control+c');
  await waitToast(page, 'Copied');
  const clip = await readState(page, (o) => {
    const { canvas, x, y } = o.state.state.clip;
    const d = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    return { x, y, width: d.width, height: d.height, data: d.data };
  }).then(plainBytes);
  assert.deepEqual([clip.x, clip.y, clip.width, clip.height], [20, 10, 40, 40]);
  assert.equal(alphaAt(clip, 0, 0), 0, 'a corner outside the ellipse is transparent');
  assert.equal(alphaAt(clip, 20, 20), 255, 'the middle is copied');
  const sel = Array.from(await readState(page, (o) => o.selection.selMask().getContext('2d').getImageData(0, 0, 100, 60).data.filter((_, i) => i % 4 === 3)));
  await menuPath(page, 'Edit', 'Paste');
  await layerCount(page, 2);
  await page.keyboard.press('Enter');
  const pasted = await layerPixels(page, 1);
  // every pixel comes back as covered as the selection covered it: lined up, shape kept (a clip
  // and a fill of the same path cover an edge pixel a few levels apart; a pixel off is ~255)
  let worst = 0;
  for (let i = 0; i < sel.length; i++) worst = Math.max(worst, Math.abs(pasted.data[i * 4 + 3] - sel[i]));
  assert.ok(worst <= 16, `pasted alpha differs from the selection's cover by up to ${worst}`);
  assert.equal(alphaAt(pasted, 40, 30), 255);
  assert.equal(alphaAt(pasted, 21, 11), 0);
  // cut on the bottom layer: the inside goes, one entry
  await page.click('#layerList .layer-row[data-i="0"]');
  await page.keyboard.press('m');
  await drag(page, at, [70, 10], [90, 30]);
  const undo = (await docState(page)).undo;
  await page.keyboard.press('Control+x');
  await page.waitForFunction((n) => window.__ombrel.state.hist.undo.length === n + 1, undo);
  assert.equal((await layerPixel(page, 0, 80, 20))[3], 0, 'cut clears inside');
  assert.equal((await layerPixel(page, 0, 95, 20))[3], 255, 'outside stays');
  await menuPath(page, 'Layer', 'Lock');
  await page.waitForFunction(() => window.__ombrel.state.state.doc.layers[0].lock);
  const locked = (await docState(page)).undo;
  await page.keyboard.press('Control+x');
  await waitToast(page, 'This layer is locked');
  assert.equal((await docState(page)).undo, locked, 'nothing cut from a locked layer');
});

s.test('a picture larger than the canvas opened as a layer is shrunk and centred, named after its file; nothing to paste says so', async (page) => {
  const at = await studio(page, 200, 120);
  await page.keyboard.press('Control+v');
  await waitToast(page, 'Nothing to paste');
  assert.ok(at);
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'ombrel-pic-')), 'Big photo.png');
  fs.writeFileSync(file, pngBytes(400, 200, () => [200, 40, 40, 255]));
  const chooser = page.waitForEvent('filechooser');
  await menuPath(page, 'File', 'Open as a new layer…');
  await (await chooser).setFiles(file);
  await layerCount(page, 2);
  const st = await docState(page);
  assert.equal(st.layers[1].name, 'Big photo');
  assert.equal(st.tool, 'operation');
  // 400 x 200 on 200 x 120: half size, 200 x 100 at (0, 10)
  assert.deepEqual(await tfRegion(page), { x: 0, y: 10, w: 200, h: 100 });
  assert.equal((await layerPixel(page, 1, 100, 5))[3], 0);
  assert.deepEqual(await layerPixel(page, 1, 100, 15), [200, 40, 40, 255]);
  fs.rmSync(path.dirname(file), { recursive: true, force: true });
});

s.test('Copy (all layers) takes the visible picture; New from clipboard opens it as a document; a pasted picture file becomes a layer', async (page) => {
  const at = await studio(page, 80, 50);
  // New from clipboard before the page may read the clipboard says why
  await menuPath(page, 'File', 'New from clipboard');
  await waitToast(page, "Couldn't read the clipboard: ");
  await fillRect(page, at, 0, 0, 40, 50);
  await menuPath(page, 'Layer', 'Add layer');
  await page.waitForFunction(() => window.__ombrel.state.state.doc.layers.length === 2);
  await page.keyboard.press('x');
  await fillRect(page, at, 40, 0, 40, 50);
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
  await page.keyboard.press('Control+Shift+c');
  await waitToast(page, 'Copied (all layers)');
  const clip = await readState(page, (o) => {
    const c = o.state.state.clip.canvas;
    const px = (x, y) => Array.from(c.getContext('2d').getImageData(x, y, 1, 1).data).join();
    return [c.width, c.height, px(10, 10), px(70, 10)];
  });
  assert.deepEqual(clip, [80, 50, '27,35,48,255', '255,255,255,255'], 'both layers in the copy');
  await page.waitForFunction(async () => {
    const items = await navigator.clipboard.read().catch(() => []);
    return items.some((i) => i.types.includes('image/png'));
  });
  await menuPath(page, 'File', 'New from clipboard');
  // leaving the changed document asks first: the test does not keep it
  await page.waitForFunction(() => document.getElementById('leaveDialog').open);
  await page.click('#leaveDiscard');
  await page.waitForFunction(() => {
    const d = window.__ombrel.state.state.doc;
    return d && d.name === 'Clipboard' && d.width === 80 && d.height === 50;
  });
  assert.equal((await layerPixel(page, 0, 70, 10)).join(), '255,255,255,255');
  // a picture pasted into the studio (the page's paste event) becomes a centred layer
  await page.evaluate(async () => {
    const c = document.createElement('canvas');
    c.width = 20;
    c.height = 10;
    const g = c.getContext('2d');
    g.fillStyle = '#00ff00';
    g.fillRect(0, 0, 20, 10);
    const blob = await new Promise((r) => c.toBlob(r, 'image/png'));
    const data = new DataTransfer();
    data.items.add(new File([blob], 'green.png', { type: 'image/png' }));
    document.getElementById('viewport').dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  });
  await layerCount(page, 2);
  assert.equal((await docState(page)).layers[1].name, 'Pasted');
  assert.deepEqual(await tfRegion(page), { x: 30, y: 20, w: 20, h: 10 }, 'centred, in the transform box');
}, { ownContext: true });   // grants clipboard permissions to its context

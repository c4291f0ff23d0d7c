// Every built-in preset paints, with and without anti-aliasing, and hard
// edges leave only fully opaque or empty pixels.
import assert from 'node:assert/strict';
import { e2eSuite } from './helpers.js';
import * as harness from './harness.js';

const s = e2eSuite();

// Each preset paints twice on a cleared layer: with anti-aliasing on in the
// upper band, then off in the lower one. The drop-down keeps the focus after
// the first choice, so the arrow key makes the second.
const BANDS = [{ aa: 'on', y: 80 }, { aa: 'off', y: 240 }];

s.test('each built-in preset lays paint along a stroke; hard edges are all or nothing', async (page) => {
  const at = await harness.studio(page, 260, 320);
  await harness.chooseTool(page, 'brush');
  await harness.brushControls(page, { stab: 0 });
  const presets = await harness.readState(page, (o) => o.state.paint.brushes.map((b) => [b.id, b.name, b.flow === 1 && !b.pOp]));
  assert.equal(presets.length, 21);
  for (const [id, name, solid] of presets) {
    await page.click(`#brushList .brush-row:has(.brush-name:text-is("${name}"))`);
    await page.waitForFunction((id) => window.__ombrel.state.paint.brush?.id === id, id);
    // Layer ▸ Clear by its key
    await page.keyboard.press('Delete');
    await harness.brushControls(page, { size: 30, opacity: 100 });
    for (const { aa, y } of BANDS) {
      if (aa === 'on') await harness.setField(page, '#brushAA', aa);
      else await page.keyboard.press('ArrowDown');
      assert.deepEqual(await harness.readState(page, (o) => [o.state.paint.brush.size, o.state.paint.brush.opacity, o.state.paint.brush.aa]),
        [30, 100, aa]);
      await harness.mouseStroke(page, at, [40, 85, 130, 175, 220].map((x) => [x, y]));
    }
    // counted in the page for each band: painted pixels, partly transparent
    // ones, and any far from the band's stroke
    const bands = await page.evaluate((centres) => {
      const o = __ombrel.documentOps;
      const c = o.cv(o.active());
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      const out = centres.map(() => ({ count: 0, partial: 0, far: 0 }));
      for (let i = 3; i < d.length; i += 4) {
        if (!d[i]) continue;
        const row = Math.floor((i >> 2) / c.width);
        const k = row < c.height / 2 ? 0 : 1;
        out[k].count++;
        if (d[i] < 255) out[k].partial++;
        if (Math.abs(row - centres[k]) > 45) out[k].far++;
      }
      return out;
    }, BANDS.map((b) => b.y));
    for (const [k, { count, partial, far }] of bands.entries()) {
      const { aa } = BANDS[k];
      assert.ok(count > 150, `${id} aa ${aa}: ${count} pixels painted`);
      // with full-strength stamps, hard edges leave every pixel fully on or off
      if (aa === 'off' && solid) assert.equal(partial, 0, `${id}: hard edges only`);
      // nothing beyond the brush's reach (scatter included)
      assert.equal(far, 0, `${id} aa ${aa} stays near the stroke`);
    }
  }
});

// Paints one stroke across the middle of a new 200 x 120 document with the
// brush whose row is named `name`; returns the alpha at the stroke's middle.
async function strokeWith(page, name) {
  const at = await harness.studio(page, 200, 120, 'transparent', 'Brushes');
  await page.click(`#brushList .brush-row:has(.brush-name:text-is("${name}"))`);
  await harness.drag(page, at, [20, 60], [180, 60]);
  return (await harness.layerPixel(page, null, 100, 60))[3];
}

s.test('a stored brush list with broken entries loads: the broken one repaired or dropped, the page paints', async (page) => {
  await page.evaluate(() => {
    localStorage.setItem('ombrel.brushVer', '2');
    localStorage.setItem('ombrel.brushes', JSON.stringify([
      { id: 'ok', group: 'Mine', name: 'Fine', tip: 'round', hardness: 1, spacing: 0.05, flow: 1, pSize: false, pOp: false, size: 6, opacity: 100, stab: 'global', aa: 'global' },
      { id: 'nosize', group: 'Mine', name: 'No size', tip: 'round', hardness: 1, spacing: 0.05, flow: 1 },
      { id: 'bad', group: 'Mine', name: 'Bad size', tip: 'round', size: 'huge' },
    ]));
  });
  const booted = page.waitForEvent('console', { predicate: (m) => m.text() === 'ombrel: booted' });
  await page.reload();
  await booted;
  const names = await page.$$eval('#brushList .brush-name', (els) => els.map((e) => e.textContent));
  assert.deepEqual(names, ['Fine', 'No size']);
  assert.ok(await strokeWith(page, 'No size') > 0, 'the repaired brush paints');
});

s.test('Brush ▸ Import brushes… completes and checks each brush and counts the skipped ones', async (page) => {
  const file = JSON.stringify([
    { name: 'Imported pen', tip: 'round', size: 10 },
    { name: 'Imported grain', tip: 'grain', size: 5000, flow: 7 },
    { name: 'Broken', tip: 'round', size: 'abc' },
    { name: 'Odd tip', tip: 'chalk' },
  ]);
  await harness.newDoc(page, { name: 'Brushes' });
  const chooser = page.waitForEvent('filechooser');
  await harness.menuPath(page, 'Brush', 'Import brushes…');
  await (await chooser).setFiles({ name: 'mine.json', mimeType: 'application/json', buffer: Buffer.from(file) });
  assert.equal(await harness.waitToast(page, /^Imported/), 'Imported 2 brushes, skipped 2');
  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('ombrel.brushes')).slice(-2).map((b) => [b.name, b.size, b.flow, b.group]));
  assert.deepEqual(stored, [['Imported pen', 10, 1, 'Custom'], ['Imported grain', 1000, 1, 'Custom']]);
  assert.ok(await strokeWith(page, 'Imported pen') > 0, 'an imported brush paints');
});

// Filters through the Filter menu and the form dialog, as the artist uses
// them: the live preview, one undo step per application, the selection
// keeping what lies outside it, Repeat on another layer, the dialog's start
// values, Escape after an earlier OK, and the generators, whose previews of a
// part of a big layer show the marks the whole filter makes there.
import assert from 'node:assert/strict';
import { e2eSuite } from './helpers.js';
import {
  newDoc, studio, chooseTool, menuPath, waitToast, drag, layerPixels, layerPixel, setField, readState, docState,
  fillRect, docOrigin,
} from './harness.js';

const s = e2eSuite();

// Waits until the filter dialog is open with a live preview on the canvas.
async function previewShown(page, title) {
  await page.waitForFunction((title) => document.getElementById('formDialog').open
    && document.getElementById('fdTitle').textContent === title
    && !!window.__ombrel.state.state.livePreview, title);
}

// Waits until the history holds n entries.
function undoCount(page, n) {
  return page.waitForFunction((n) => window.__ombrel.state.hist.undo.length === n, n);
}

s.test('a selection keeps the pixels outside it, even for a blur, and each filter is one undo step', async (page) => {
  const at = await studio(page, 120, 90, '#ffffff');
  await page.click('#layerList .layer-row[data-i="0"]');
  await page.waitForFunction(() => window.__ombrel.state.state.doc.active === 0);
  await chooseTool(page, 'select');
  await drag(page, at, [30, 20], [90, 70]);
  const undo0 = (await docState(page)).undo;
  await menuPath(page, 'Filter', 'Invert colours');
  await waitToast(page, 'Invert colours applied');
  await undoCount(page, undo0 + 1);
  assert.deepEqual(await layerPixel(page, null, 60, 45), [0, 0, 0, 255]);
  assert.deepEqual(await layerPixel(page, null, 10, 10), [255, 255, 255, 255]);

  // a second selection across the black square's edge, then a wide blur
  await drag(page, at, [10, 10], [60, 45]);
  // pixels the selection does not touch at all, not even with its soft edge
  const untouched = await readState(page, (o) => {
    const m = o.selection.selMask();
    return m.getContext('2d').getImageData(0, 0, m.width, m.height).data.filter((_, i) => i % 4 === 3);
  }).then((alpha) => Array.from(alpha, (a) => a === 0));
  const before = await layerPixels(page);
  await menuPath(page, 'Filter', 'Gaussian Blur…');
  await previewShown(page, 'Gaussian Blur');
  await setField(page, '#f_r_n', 8);
  await page.click('#fdOk');
  await waitToast(page, 'Gaussian Blur applied');
  await undoCount(page, undo0 + 2);
  assert.equal(await readState(page, (o) => o.state.state.livePreview), null);
  const after = await layerPixels(page);
  let inside = 0;
  for (let i = 0; i < untouched.length; i++) {
    const a = before.data.slice(i * 4, i * 4 + 4);
    const b = after.data.slice(i * 4, i * 4 + 4);
    if (untouched[i]) assert.deepEqual(b, a, `pixel ${i % 120},${Math.floor(i / 120)} outside the selection`);
    else if (a.join() !== b.join()) inside++;
  }
  assert.ok(inside > 200, `${inside} pixels changed inside`);
  // the blur spread grey into the white corner of the selection, none outside it
  const corner = await layerPixel(page, null, 28, 18);
  assert.ok(corner[0] > 0 && corner[0] < 255, `${corner}`);
  assert.deepEqual(await layerPixel(page, null, 70, 60), [0, 0, 0, 255]);
});

s.test('Repeat applies the last values to another layer without a dialog; other filters open at their defaults; Escape applies nothing', async (page) => {
  // the white background and a copy of it above, the copy active
  await newDoc(page, { width: 60, height: 40, bg: '#ffffff' });
  await page.click('#layerList .layer-row[data-i="0"]');
  await page.waitForFunction(() => window.__ombrel.state.state.doc.active === 0);
  await page.keyboard.press('Control+j');
  await page.waitForFunction(() => window.__ombrel.state.state.doc.layers.length === 3
    && window.__ombrel.state.state.doc.active === 1);
  // Repeat is disabled until a filter has been applied
  await page.click('#menubar [data-menu="Filter"]');
  await page.waitForSelector('.menu[data-level="0"] .mi.disabled >> text=Repeat last filter');
  await page.keyboard.press('Escape');

  await menuPath(page, 'Filter', 'Brightness / Contrast…');
  await previewShown(page, 'Brightness / Contrast');
  await setField(page, '#f_b_n', -50);
  // the preview follows the field while the layer keeps its pixels
  await page.waitForFunction(() => {
    const o = window.__ombrel;
    const c = o.render.layerSource(o.documentOps.active());
    return c.getContext('2d').getImageData(5, 5, 1, 1).data[0] === 128;
  });
  assert.deepEqual(await layerPixel(page, 1, 5, 5), [255, 255, 255, 255]);
  await page.click('#fdOk');
  await waitToast(page, 'Brightness / Contrast applied');
  assert.deepEqual(await layerPixel(page, 1, 5, 5), [128, 128, 128, 255]);

  await page.click('#layerList .layer-row[data-i="0"]');
  await page.waitForFunction(() => window.__ombrel.state.state.doc.active === 0);
  const undo = (await docState(page)).undo;
  await page.keyboard.press('Control+f');
  await undoCount(page, undo + 1);
  assert.equal(await page.evaluate(() => document.getElementById('formDialog').open), false);
  assert.deepEqual(await layerPixel(page, 0, 5, 5), [128, 128, 128, 255]);
  await page.click('#menubar [data-menu="Filter"]');
  await page.waitForSelector('.menu[data-level="0"] .mi:not(.disabled) >> text=Repeat: Brightness / Contrast');
  await page.keyboard.press('Escape');

  // another filter opens at its defaults; the last one at its last values
  await menuPath(page, 'Filter', 'Levels…');
  await previewShown(page, 'Levels');
  assert.equal(await page.inputValue('#f_ib_n'), '0');
  assert.equal(await page.inputValue('#f_g_n'), '1');
  await page.click('#fdCancel');
  await menuPath(page, 'Filter', 'Brightness / Contrast…');
  await previewShown(page, 'Brightness / Contrast');
  assert.equal(await page.inputValue('#f_b_n'), '-50');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.getElementById('formDialog').open && !window.__ombrel.state.state.livePreview);
  assert.equal((await docState(page)).undo, undo + 1);
  assert.deepEqual(await layerPixel(page, 0, 5, 5), [128, 128, 128, 255]);
});

s.test('each generator previews and applies in one undo step', async (page) => {
  await newDoc(page, { width: 90, height: 70, bg: '#ffffff' });
  const generators = [
    ['Clouds (main → second colour)', 'Clouds (main → second colour)…'],
    ['Sand (dots in the main colour)', 'Sand (dots in the main colour)…'],
    ['Pattern', 'Pattern…'],
    ['Add Noise', 'Add Noise…'],
    ['Focus Lines (towards the snap centre)', 'Focus Lines (towards the snap centre)…'],
    ['Speed Lines (parallel)', 'Speed Lines (parallel)…'],
    ['Burst Lines (a flash around the snap centre)', 'Burst Lines (a flash around the snap centre)…'],
  ];
  for (const [title, label] of generators) {
    const undo = (await docState(page)).undo;
    const before = await layerPixels(page);
    await menuPath(page, 'Filter', label);
    await previewShown(page, title);
    await page.click('#fdOk');
    await waitToast(page, `${title} applied`);
    await undoCount(page, undo + 1);
    const after = await layerPixels(page);
    assert.notDeepEqual(after.data, before.data, title);
  }
  // the pattern's drop-down chooses among its seven kinds
  await menuPath(page, 'Filter', 'Pattern…');
  await previewShown(page, 'Pattern');
  await setField(page, '#f_type', 'checks');
  await setField(page, '#f_bg', true);
  await page.click('#fdOk');
  await waitToast(page, 'Pattern applied');
  const main = (await docState(page)).color;
  const px = await layerPixel(page, null, 5, 5);
  assert.equal('#' + px.slice(0, 3).map((v) => v.toString(16).padStart(2, '0')).join(''), main);
});

// A digest of the active layer's pixels; with `shown`, of the layer as the
// canvas shows it (its live preview); with `filter` ({id, values}), of what
// that filter computes over the layer in full: whatever the preview showed,
// OK must write exactly this.
function layerDigest(page, { filter = null, shown = false } = {}) {
  return page.evaluate(async ({ filter, shown }) => {
    const o = window.__ombrel;
    const layer = o.documentOps.active();
    let c = shown ? o.render.layerSource(layer) : o.documentOps.cv(layer);
    if (filter) {
      const { FILTERS } = o.filterRun;
      const { copyCanvas } = o.canvas;
      c = FILTERS[filter.id].run(copyCanvas(c), filter.values, { color: '#000000', bgColor: '#ffffff', center: { x: 0, y: 0 } });
    }
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let h = 2166136261;
    for (let i = 0; i < d.length; i++) h = Math.imul(h ^ d[i], 16777619);
    return h >>> 0;
  }, { filter, shown });
}

s.test('on a big layer the preview works on what the view shows, and OK computes the whole filter in slices or not at all', async (page) => {
  await newDoc(page, { width: 1300, height: 1200, bg: '#ffffff' });
  await page.keyboard.press('Control+0');
  await page.waitForFunction(() => !document.getElementById('stZoom').textContent.startsWith('100'));
  // the whole layer shows, scaled down: a black square of about 200 x 150 at (100, 100)
  const fit = await docOrigin(page);
  await fillRect(page, fit, '#000000', [100, 100, 200, 150].map((v) => v * fit.scale));
  const undo = (await docState(page)).undo;
  const expected = await layerDigest(page, { filter: { id: 'gblur', values: { r: 4 } } });

  await menuPath(page, 'Filter', 'Gaussian Blur…');
  await previewShown(page, 'Gaussian Blur');
  // the preview, worked at the screen's resolution, looks like the full blur:
  // across the square's left edge and in its middle
  const [shown, full] = await page.evaluate(async () => {
    const o = window.__ombrel;
    const { FILTERS } = o.filterRun;
    const { copyCanvas } = o.canvas;
    const layer = o.documentOps.active();
    const row = (c) => Array.from(c.getContext('2d').getImageData(90, 175, 21, 1).data);
    const blurred = FILTERS.gblur.run(copyCanvas(o.documentOps.cv(layer)), { r: 4 }, {});
    return [row(o.render.layerSource(layer)), row(blurred)];
  });
  const worst = Math.max(...shown.map((v, i) => Math.abs(v - full[i])));
  assert.ok(worst <= 30, `preview ${shown} against ${full}`);
  assert.ok(full[3] < 40 && full[20 * 4 + 3] === 255, `${full}`);

  await page.click('#fdOk');
  await waitToast(page, 'Gaussian Blur applied', { timeout: 30000 });
  await undoCount(page, undo + 1);
  assert.equal(await layerDigest(page), expected);

  // Cancel while the work runs: nothing changes
  const before = await layerDigest(page);
  await menuPath(page, 'Filter', 'Lens Blur…');
  await previewShown(page, 'Lens Blur');
  await page.evaluate(() => {
    document.getElementById('fdOk').click();
    document.getElementById('wdCancel').click();
  });
  await waitToast(page, 'Lens Blur cancelled');
  await page.waitForFunction(() => !document.getElementById('workDialog').open);
  assert.equal((await docState(page)).undo, undo + 1);
  assert.equal(await layerDigest(page), before);

  // zoomed in, a filter that needs the whole layer still previews all of it in place
  await page.keyboard.press('Control+1');
  await page.waitForFunction(() => document.getElementById('stZoom').textContent.startsWith('100'));
  const mosaic = await layerDigest(page, { filter: { id: 'mosaic', values: { n: 10 } } });
  await menuPath(page, 'Filter', 'Mosaic (pixelate)…');
  await previewShown(page, 'Mosaic (pixelate)');
  assert.equal(await layerDigest(page, { shown: true }), mosaic);
  await page.click('#fdCancel');
});

s.test('zoomed in on a big layer, a generator previews over the visible part the marks OK would make there', async (page) => {
  await newDoc(page, { width: 1300, height: 1200, bg: '#ffffff' });
  await page.keyboard.press('Control+1');
  await page.waitForFunction(() => document.getElementById('stZoom').textContent.startsWith('100'));
  const generators = [
    // [dialog title, filter id, changed fields, share of channel values allowed to differ]
    // (grains and squares on whole pixels come out exactly; the engine smooths
    // the edges of slanted shapes a little differently when it draws fewer)
    ['Sand (dots in the main colour)', 'sand', {}, 0],
    ['Pattern', 'pattern', { type: 'checks' }, 0],
    ['Clouds (main → second colour)', 'cloud', {}, 0.0005],
    ['Focus Lines (towards the snap centre)', 'focusLines', {}, 0.02],
  ];
  for (const [title, id, changed, share] of generators) {
    await menuPath(page, 'Filter', `${title}…`);
    await previewShown(page, title);
    for (const [field, value] of Object.entries(changed)) {
      const old = await page.evaluateHandle(() => window.__ombrel.state.state.livePreview);
      await setField(page, `#f_${field}`, value);
      await page.waitForFunction((old) => window.__ombrel.state.state.livePreview !== old, old);
    }
    // the preview worked on a part only, and shows there what the whole filter computes
    const r = await page.evaluate(async ({ id, changed }) => {
      const o = window.__ombrel;
      const { FILTERS } = o.filterRun;
      const { defaultValues } = o.filterTable;
      const { planNow, focusCenter } = o.filterDialog;
      const { copyCanvas } = o.canvas;
      const { state } = o.state;
      const layer = o.documentOps.active();
      const c = o.documentOps.cv(layer);
      const v = { ...defaultValues(id), ...changed };
      const plan = planNow(FILTERS[id], v, c.width, c.height);
      const env = { color: state.color, bgColor: state.bgColor, center: focusCenter() };
      const full = FILTERS[id].run(copyCanvas(c), v, env);
      const { x, y, w, h } = plan.inner;
      const part = (cv) => cv.getContext('2d').getImageData(x + 2, y + 2, w - 4, h - 4).data;
      const shown = part(o.render.layerSource(layer));
      const want = part(full);
      const before = part(c);
      let off = 0;
      for (let i = 0; i < want.length; i++) if (Math.abs(shown[i] - want[i]) > 2) off++;
      return { whole: plan.whole, scale: plan.scale, w, h, off, changed: want.some((b, i) => b !== before[i]) };
    }, { id, changed });
    assert.ok(!r.whole && r.scale === 1 && r.w < 1300, `${id}: ${JSON.stringify(r)}`);
    assert.ok(r.changed, `${id} marks the visible part`);
    assert.ok(r.off <= r.w * r.h * 4 * share, `${id}: ${JSON.stringify(r)}`);
    await page.click('#fdCancel');
    await page.waitForFunction(() => !document.getElementById('formDialog').open && !window.__ombrel.state.state.livePreview);
  }
});

// Palettes from the picture and from files, the brush settings dialog with its
// sample stroke, and the pen pressure curve, all through the menus and panels.
import assert from 'node:assert/strict';
import { e2eSuite, pen, downloadBytes } from './helpers.js';
import { fillRect, menuPath, newDoc, readState, setField, studio, waitToast, layerPixels, nextFrames } from './harness.js';
import { docToWindow } from './studio-input.js';

const s = e2eSuite();

// Runs an entry of the palettes panel's "⋯" menu.
async function paletteMenu(page, label) {
  await page.click('#palMenuBtn');
  await page.click(`.menu .mi:has-text("${label}")`);
}

// The shown palette as the page holds it, and how many there are.
function shownPalette(page) {
  return readState(page, (o) => {
    const { palettes, palIndex } = o.state.ui;
    return { count: palettes.length, name: palettes[palIndex].name, colors: palettes[palIndex].colors };
  });
}

// Painted pixels (alpha > 0) on a canvas of the page, counted in the page.
function inkOn(page, id) {
  return page.evaluate((id) => {
    const c = document.getElementById(id);
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let n = 0;
    for (let i = 3; i < d.length; i += 4) if (d[i]) n++;
    return n;
  }, id);
}

s.test('a black-and-white picture of at most 200 pixels gives a palette of those two colours', async (page) => {
  const at = await studio(page, 160, 90, '#ffffff', 'Ink');
  await fillRect(page, at, '#000000', [20, 10, 60, 30]);
  await paletteMenu(page, 'New palette from my canvas…');
  await page.waitForFunction(() => document.getElementById('formDialog').open);
  assert.equal(await page.textContent('#fdTitle'), 'New palette from my canvas');
  assert.equal(await page.inputValue('#f_name'), 'Ink colours');
  await setField(page, '#f_n', 20);
  await page.click('#fdOk');
  assert.equal(await waitToast(page, /^Made a palette/), 'Made a palette with 2 colours from your art');
  const pal = await shownPalette(page);
  assert.deepEqual([pal.count, pal.name, pal.colors], [4, 'Ink colours', ['#ffffff', '#000000']], 'most used first, both greys');
  const stored = await page.evaluate(() => [JSON.parse(localStorage.getItem('ombrel.palettes')).at(-1), localStorage.getItem('ombrel.palIndex')]);
  assert.deepEqual(stored, [{ name: 'Ink colours', colors: ['#ffffff', '#000000'] }, '3']);
});

s.test('a GIMP palette imports, exports as the 14-byte swatch file, and a cut swatch file is refused', async (page) => {
  await newDoc(page);
  const importFile = async (name, buffer) => {
    const chooser = page.waitForEvent('filechooser');
    await paletteMenu(page, 'Import palette (.aco, .gpl, .json)…');
    await (await chooser).setFiles({ name, mimeType: 'application/octet-stream', buffer });
  };
  await importFile('warm.gpl', Buffer.from('GIMP Palette\nName: Warm\nColumns: 4\n# red\n255   0   0\tRed\n'));
  assert.equal(await waitToast(page, /^Imported/), 'Imported 1 colours');
  assert.deepEqual(await shownPalette(page), { count: 4, name: 'Warm', colors: ['#ff0000'] });

  const download = page.waitForEvent('download');
  await paletteMenu(page, 'Export palette as .aco');
  const d = await download;
  assert.equal(d.suggestedFilename(), 'Warm.aco');
  assert.deepEqual([...await downloadBytes(d)], [0, 1, 0, 1, 0, 0, 0xff, 0xff, 0, 0, 0, 0, 0, 0]);

  await importFile('cut.aco', Buffer.from([0, 1, 0, 2, 0, 0, 0xff, 0xff, 0, 0, 0, 0, 0, 0]));
  assert.equal(await waitToast(page, /^Couldn't/), "Couldn't import that palette: the swatch file is cut short");
  assert.equal((await shownPalette(page)).count, 4, 'nothing added');
});

s.test('brush settings: the tip choice sets variants and follow, the sample follows each change, Cancel keeps the brush', async (page) => {
  await newDoc(page);
  const brush = (id) => readState(page, (o, id) => {
    const b = o.state.paint.brushes.find((x) => x.id === id);
    return { name: b.name, tip: b.tip, variants: b.variants, follow: !!b.follow, spacing: b.spacing };
  }, id);
  const cases = [
    { id: 'pen', tip: 'bristle', want: { variants: 1, follow: true } },
    { id: 'splatter', tip: 'grain', want: { variants: 6, follow: false } },
    { id: 'ink', tip: 'grain', want: { variants: 4, follow: false } },
    { id: 'chalk', tip: 'round', want: { variants: 1, follow: false } },
  ];
  for (const c of cases) {
    const { name } = await brush(c.id);
    await page.click(`#brushList .brush-row[data-id="${c.id}"] .brush-gear`);
    await page.waitForFunction(() => document.getElementById('formDialog').open);
    assert.equal(await page.textContent('#fdTitle'), `Brush settings: ${name}`);
    await setField(page, '#f_tip', c.tip);
    await page.click('#fdOk');
    const got = await brush(c.id);
    assert.deepEqual({ tip: got.tip, variants: got.variants, follow: got.follow }, { tip: c.tip, ...c.want }, `${c.id} to ${c.tip}`);
  }
  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('ombrel.brushes')).find((b) => b.id === 'pen'));
  assert.deepEqual([stored.tip, stored.follow], ['bristle', true], 'the edited list is stored');

  // the panel's gear edits the selected brush; wider spacing leaves gaps in the sample
  await page.click('#brushList .brush-row[data-id="fine"]');
  await page.click('#brushSetBtn');
  await page.waitForFunction(() => document.getElementById('formDialog').open);
  assert.equal(await page.textContent('#fdTitle'), 'Brush settings: Fine liner');
  await page.waitForFunction(() => {
    const c = document.getElementById('brushSample');
    return c && c.getContext('2d').getImageData(0, 0, c.width, c.height).data.some((v, i) => i % 4 === 3 && v > 0);
  });
  const dense = await inkOn(page, 'brushSample');
  await setField(page, '#f_spacing', 150);
  await page.waitForFunction((dense) => {
    const c = document.getElementById('brushSample');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let n = 0;
    for (let i = 3; i < d.length; i += 4) if (d[i]) n++;
    return n > 0 && n < dense * 0.8;
  }, dense);
  await page.click('#fdCancel');
  assert.equal((await brush('fine')).spacing, 0.06, 'Cancel changes nothing');
});

s.test('a pressure curve of 2.0 makes a half-pressure pen stroke thinner than the default 0.85', async (page) => {
  await newDoc(page, { width: 400, height: 200, bg: 'transparent' });
  await page.keyboard.press('b');
  await page.click('#sizePresets button[data-size="30"]');
  await setField(page, '#stabilizer', 0);
  const at = await docToWindow(page);
  const p = await pen(page);
  const line = (y) => [60, 150, 240, 340].map((x) => { const w = at(x, y); return [w.x, w.y, 0.5]; });
  // painted pixels in the rows y0..y1 of the layer
  const area = (px, y0, y1) => {
    let n = 0;
    for (let i = y0 * px.width * 4 + 3; i < y1 * px.width * 4; i += 4) if (px.data[i]) n++;
    return n;
  };

  await p.stroke(line(50));
  await menuPath(page, 'File', 'Pen pressure…');
  await page.waitForFunction(() => document.getElementById('formDialog').open);
  assert.equal(await page.inputValue('#f_g'), '0.85');
  // the curve's middle point (t = 0.5) moves down when the exponent grows
  const midInk = (y) => page.evaluate((y) => {
    const c = document.getElementById('pressureCurve');
    return c.getContext('2d').getImageData(150, y, 1, 1).data[3] > 0;
  }, y);
  await page.waitForFunction(() => {
    const c = document.getElementById('pressureCurve');
    return c.getContext('2d').getImageData(150, 140 - Math.round(0.5 ** 0.85 * 130), 1, 1).data[3] > 0;
  });
  await setField(page, '#f_g', 2);
  await page.waitForFunction(() => document.getElementById('pressureCurve').getContext('2d').getImageData(150, 108, 1, 1).data[3] > 0);
  assert.equal(await midInk(140 - Math.round(0.5 ** 0.85 * 130)), false, 'the old curve is cleared');
  await page.click('#fdOk');
  assert.equal(await waitToast(page, 'Pen pressure'), 'Pen pressure saved');
  assert.equal(await page.evaluate(() => localStorage.getItem('ombrel.pgamma')), '2');

  await p.stroke(line(150));
  await p.detach();
  await nextFrames(page);
  const px = await layerPixels(page);
  const soft = area(px, 0, 100);
  const firm = area(px, 100, 200);
  // 30 x (0.12 + 0.88 x 0.5^g): about 18 px wide at 0.85, about 10 px at 2.0
  assert.ok(firm > 0 && firm < soft * 0.7, `firm curve ${firm} px, default ${soft} px`);
});

// The Layer panel in the browser: the opacity drag as one undo step, inline
// rename, drag reordering, the foot buttons and their refusals, clipping,
// the properties dialog and thumbnails.
import assert from 'node:assert/strict';
import { e2eSuite } from './helpers.js';
import { studio, fillRect, chooseLayer, setField, menuPath, readState } from './harness.js';

const s = e2eSuite();

// A 200 x 120 document at 100 %: Background (white) and Layer 1 (id 2), Layer 1
// active. Returns the client position of document (0, 0).
function newDoc(page) {
  return studio(page, 200, 120, '#ffffff', 'Layers');
}

// The RGBA of pixel (x, y) of the active layer.
function activePixel(page, x, y) {
  return readState(page, (o, [x, y]) => Array.from(o.documentOps.cv(o.documentOps.active()).getContext('2d').getImageData(x, y, 1, 1).data), [x, y]);
}

// Layer names bottom to top, the active index and the undo depth.
function layers(page) {
  return page.evaluate(() => {
    const { state, hist } = window.__ombrel.state;
    const d = state.doc;
    return { names: d.layers.map((l) => l.name), active: d.active, undo: hist.undo.length, rows: [...document.querySelectorAll('#layerList .layer-name')].map((e) => e.textContent) };
  });
}

// Clicks a foot button by its tooltip.
function foot(page, title) {
  return page.click(`#layerPanel .pfoot button[title="${title}"]`);
}

s.test('dragging the layer opacity from 100 to 20 is one undo step', async (page) => {
  await newDoc(page);
  const box = await page.locator('#layerOpacity').boundingBox();
  const y = box.y + box.height / 2;
  const xAt = (v) => box.x + 8 + ((box.width - 16) * v) / 100;
  const undo0 = (await layers(page)).undo;
  await page.mouse.move(xAt(100), y);
  await page.mouse.down();
  await page.mouse.move(xAt(60), y, { steps: 5 });
  await page.mouse.move(xAt(20), y, { steps: 5 });
  await page.mouse.up();
  const after = await page.evaluate(() => ({ op: window.__ombrel.documentOps.active().opacity, label: document.getElementById('layerOpacityVal').textContent, info: document.querySelector('#layerList .layer-row.on .layer-info').textContent }));
  assert.ok(Math.abs(after.op - 0.2) <= 0.02, `opacity ${after.op}`);
  assert.equal(after.info, `Normal · ${Math.round(after.op * 100)}%`);
  assert.equal((await layers(page)).undo, undo0 + 1, 'one entry for the whole drag');
  await page.click('#undoBtn');
  const back = await page.evaluate(() => ({ op: window.__ombrel.documentOps.active().opacity, slider: document.getElementById('layerOpacity').value }));
  assert.deepEqual(back, { op: 1, slider: '100' });
});

s.test('inline rename: spaces keep the old name, 70 characters are cut to 60, Escape cancels', async (page) => {
  await newDoc(page);
  const rename = async (text, key = 'Enter') => {
    await page.dblclick('#layerList .layer-row.on .layer-name');
    await page.fill('#layerList .layer-rename', text);
    await page.press('#layerList .layer-rename', key);
  };
  const undo0 = (await layers(page)).undo;
  await rename('     ');
  let got = await layers(page);
  assert.deepEqual([got.names[1], got.undo], ['Layer 1', undo0]);
  await rename('x'.repeat(70));
  got = await layers(page);
  assert.equal(got.names[1], 'x'.repeat(60));
  assert.equal(got.undo, undo0 + 1);
  await rename('Nope', 'Escape');
  got = await layers(page);
  assert.equal(got.names[1], 'x'.repeat(60));
  assert.equal(got.rows[0], 'x'.repeat(60));
  // a key typed in the field never reaches the shortcuts: the tool stays
  await page.dblclick('#layerList .layer-row.on .layer-name');
  await page.type('#layerList .layer-rename', 'e');
  assert.equal(await page.evaluate(() => window.__ombrel.state.state.tool), 'brush');
  // leaving the field commits (the whole name was selected, so "e" replaced it)
  await page.click('#layerList .layer-row:not(.on) .layer-thumb');
  got = await layers(page);
  assert.equal(got.names[1], 'e');
});

s.test('dropping the top row on the bottom row moves that layer to the bottom and makes it active', async (page) => {
  await newDoc(page);
  await foot(page, 'New layer (Ctrl+Shift+N)');
  let got = await layers(page);
  assert.deepEqual(got.names, ['Background', 'Layer 1', 'Layer 3']);
  await page.click('#layerList .layer-row[data-i="0"]');
  await page.dragAndDrop('#layerList .layer-row[data-i="2"]', '#layerList .layer-row[data-i="0"]');
  got = await layers(page);
  assert.deepEqual(got.names, ['Layer 3', 'Background', 'Layer 1']);
  assert.equal(got.active, 0);
  assert.deepEqual(got.rows, ['Layer 1', 'Background', 'Layer 3']);
  await page.click('#undoBtn');
  assert.deepEqual((await layers(page)).names, ['Background', 'Layer 1', 'Layer 3']);
});

s.test('foot buttons: add, duplicate of a locked layer is unlocked, move, delete and their refusals', async (page) => {
  const at = await newDoc(page);
  await fillRect(page, at, '#ff0000', [10, 10, 40, 40]);
  await page.check('#layerLock');
  await setField(page, '#blendSelect', 'multiply');
  await foot(page, 'Duplicate (Ctrl+J)');
  const dup = await page.evaluate(() => {
    const { documentOps: D } = window.__ombrel;
    const l = D.active();
    return { name: l.name, lock: l.lock, blend: l.blend, px: Array.from(D.cv(l).getContext('2d').getImageData(20, 20, 1, 1).data), box: document.getElementById('layerLock').checked };
  });
  assert.deepEqual(dup, { name: 'Layer 1 copy', lock: false, blend: 'multiply', px: [255, 0, 0, 255], box: false });
  assert.deepEqual((await layers(page)).names, ['Background', 'Layer 1', 'Layer 1 copy']);

  await foot(page, 'Move down');
  let got = await layers(page);
  assert.deepEqual([got.names, got.active], [['Background', 'Layer 1 copy', 'Layer 1'], 1]);
  await foot(page, 'Move down');
  await foot(page, 'Move down');
  got = await layers(page);
  assert.deepEqual([got.names[0], got.active], ['Layer 1 copy', 0]);
  const undoAtBottom = got.undo;
  await foot(page, 'Move down');
  assert.equal((await layers(page)).undo, undoAtBottom, 'nothing below the bottom');
  await foot(page, 'Merge down (Ctrl+E)');
  assert.equal(await page.textContent('#toast'), 'Nothing below to merge into');

  // clear on a locked layer is refused with the editing message
  await page.click('#layerList .layer-row[data-i="2"]');
  await foot(page, 'Clear (Del)');
  assert.equal(await page.textContent('#toast'), 'This layer is locked — untick Lock in the Layer panel to draw on it');

  await foot(page, 'Delete layer (Ctrl+Shift+Del)');
  await foot(page, 'Delete layer (Ctrl+Shift+Del)');
  got = await layers(page);
  assert.deepEqual(got.names, ['Layer 1 copy']);
  await foot(page, 'Delete layer (Ctrl+Shift+Del)');
  assert.equal(await page.textContent('#toast'), 'A canvas needs at least one layer');
  assert.equal((await layers(page)).names.length, 1);
  await foot(page, 'Clear (Del)');
  assert.equal((await activePixel(page, 20, 20))[3], 0);
});

s.test('clipping: refused on the bottom layer, merge down cuts a clipping layer to the alpha below', async (page) => {
  const at = await newDoc(page);
  // the bottom layer cleared, with green on its left half only; the layer above all blue
  await fillRect(page, at, '#0000ff');
  await chooseLayer(page, 0);
  await foot(page, 'Clear (Del)');
  await fillRect(page, at, '#00ff00', [0, 0, 100, 120]);
  assert.deepEqual([await activePixel(page, 50, 60), await activePixel(page, 150, 60)], [[0, 255, 0, 255], [0, 0, 0, 0]]);
  await page.click('#clipMask');
  assert.equal(await page.textContent('#toast'), "The bottom layer can't clip to anything");
  assert.deepEqual(await page.evaluate(() => [document.getElementById('clipMask').checked, window.__ombrel.state.state.doc.layers[0].clip]), [false, false]);

  await page.click('#layerList .layer-row[data-i="1"]');
  await page.check('#clipMask');
  const row = await page.evaluate(() => ({ indent: document.querySelector('#layerList .layer-row[data-i="1"]').classList.contains('clip'), info: document.querySelector('#layerList .layer-row[data-i="1"] .layer-info').textContent }));
  assert.deepEqual(row, { indent: true, info: 'Normal · 100% · clip' });
  await setField(page, '#layerOpacity', 50);
  await page.waitForFunction(() => window.__ombrel.state.state.doc.layers[1].opacity === 0.5);
  await foot(page, 'Merge down (Ctrl+E)');
  const out = await page.evaluate(() => {
    const { documentOps: D, state: S } = window.__ombrel;
    const c = D.cv(S.state.doc.layers[0]).getContext('2d');
    return { names: S.state.doc.layers.map((l) => l.name), left: Array.from(c.getImageData(50, 60, 1, 1).data), right: Array.from(c.getImageData(150, 60, 1, 1).data) };
  });
  assert.deepEqual(out.names, ['Background']);
  assert.ok(Math.abs(out.left[1] - 128) < 3 && Math.abs(out.left[2] - 127) < 3 && out.left[3] === 255, `half blue over green: ${out.left}`);
  assert.equal(out.right[3], 0, 'nothing where the layer below was empty');
  await page.click('#undoBtn');
  assert.deepEqual((await layers(page)).names, ['Background', 'Layer 1']);
});

// The clipping state of every layer, bottom to top, as the record, the row's indent and its info line show it.
function clipState(page) {
  return page.evaluate(() => window.__ombrel.state.state.doc.layers.map((l, i) => {
    const row = document.querySelector(`#layerList .layer-row[data-i="${i}"]`);
    return [l.name, l.clip, row.classList.contains('clip'), row.querySelector('.layer-info').textContent.includes('clip')];
  }));
}

s.test('a clipping layer that becomes the bottom layer loses its clipping in the same change', async (page) => {
  await newDoc(page);
  const moves = {
    'the ▼ button': () => foot(page, 'Move down'),
    'Layer ▸ Move ▸ To the bottom': () => menuPath(page, 'Layer', 'Move', 'To the bottom'),
    'dragging its row': () => page.dragAndDrop('#layerList .layer-row[data-i="1"]', '#layerList .layer-row[data-i="0"]'),
    'moving the bottom layer up under it': async () => {
      // Layer 1 clips to the Background; the Background goes up, Layer 1 becomes the bottom.
      await page.click('#layerList .layer-row[data-i="0"]');
      await foot(page, 'Move up');
    },
  };
  for (const [how, move] of Object.entries(moves)) {
    await page.click('#layerList .layer-row[data-i="1"]');
    await page.check('#clipMask');
    const before = await layers(page);
    await move();
    const got = await clipState(page);
    assert.equal(got[0][0], 'Layer 1', `${how}: Layer 1 is at the bottom`);
    assert.deepEqual(got[0].slice(1), [false, false, false], `${how}: no clipping mark, indent or tick`);
    if (got[0][0] === (await layers(page)).names[(await layers(page)).active]) {
      assert.equal(await page.isChecked('#clipMask'), false, `${how}: the Clipping box is unticked`);
    }
    assert.equal((await layers(page)).undo, before.undo + 1, `${how}: one recorded change`);
    await page.click('#undoBtn');
    const back = await clipState(page);
    assert.deepEqual(back.map((r) => r.slice(0, 2)), [['Background', false], ['Layer 1', true]], `${how}: undo brings the clipping back`);
    await page.click('#layerList .layer-row[data-i="1"]');
    await page.uncheck('#clipMask');
  }
});

s.test('eye, properties dialog and thumbnails', async (page) => {
  const at = await newDoc(page);
  await page.click('#layerList .layer-row[data-i="1"] .layer-eye');
  let vis = await page.evaluate(() => [window.__ombrel.state.state.doc.layers[1].visible, document.querySelector('#layerList .layer-row[data-i="1"] .layer-eye').classList.contains('off')]);
  assert.deepEqual(vis, [false, true]);
  await page.click('#undoBtn');
  vis = await page.evaluate(() => window.__ombrel.state.state.doc.layers[1].visible);
  assert.equal(vis, true);

  await page.click('#layerList .layer-row[data-i="0"] .layer-gear');
  await page.waitForSelector('#formDialog[open]');
  assert.equal(await page.textContent('#fdTitle'), 'Layer Properties');
  await page.fill('#f_name', '  Paper  ');
  await page.check('#f_clip');
  await page.check('#f_lock');
  await setField(page, '#f_opacity', 40);
  const undo0 = (await layers(page)).undo;
  await page.click('#fdOk');
  // OK is applied by the dialog's close event, a task of its own: wait for its entry.
  await page.waitForFunction((n) => window.__ombrel.state.hist.undo.length > n, undo0);
  const bg = await page.evaluate(() => ({ ...window.__ombrel.state.state.doc.layers[0] }));
  assert.deepEqual([bg.name, bg.clip, bg.lock, bg.opacity], ['Paper', false, true, 0.4], 'the bottom layer never clips');
  assert.equal((await layers(page)).undo, undo0 + 1);

  // thumbnails follow pixel changes after a short quiet time
  const thumbPixel = () => page.evaluate(() => Array.from(document.querySelector('#layerList .layer-row[data-i="1"] .layer-thumb').getContext('2d').getImageData(40, 30, 1, 1).data));
  assert.equal(await readState(page, (o) => o.state.state.doc.active), 1);
  assert.equal((await thumbPixel())[3], 0, 'Layer 1 starts empty');
  await fillRect(page, at, '#0000ff');
  await page.waitForFunction(() => document.querySelector('#layerList .layer-row[data-i="1"] .layer-thumb').getContext('2d').getImageData(40, 30, 1, 1).data[2] === 255);
  assert.deepEqual(await thumbPixel(), [0, 0, 255, 255]);
});

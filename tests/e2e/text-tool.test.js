// The Text tool as the artist uses it: a click opens the Text dialog, the
// text shows on the canvas while it is typed, "Add text" puts it into a new
// layer above the active one in one undo step, and the dialog remembers the
// last choices across a reload.
import assert from 'node:assert/strict';
import { e2eSuite } from './helpers.js';
import {
  studio, docState, readState, chooseTool, chooseColour, setField, addLayer, chooseLayer, layerPixels, nextFrames,
} from './harness.js';

const s = e2eSuite();

// Clicks document point pt with the Text tool and waits for the Text dialog.
async function pressText(page, at, [x, y]) {
  await chooseTool(page, 'text');
  await page.mouse.click(at.x + x, at.y + y);
  await page.waitForFunction(() => document.getElementById('formDialog').open
    && document.getElementById('fdTitle').textContent === 'Text');
}

// Fills the open Text dialog with the given choices (only those given).
async function fillText(page, { text, font, size, bold, italic, vertical, aa }) {
  if (text !== undefined) await setField(page, '#f_text', text);
  if (font !== undefined) await setField(page, '#f_font', font);
  if (size !== undefined) await setField(page, '#f_size_n', size);
  for (const [id, v] of Object.entries({ bold, italic, vertical, aa })) if (v !== undefined) await setField(page, `#f_${id}`, v);
}

// Places text at pt with the choices and presses "Add text"; waits until the dialog has closed.
async function placeText(page, at, pt, values) {
  await pressText(page, at, pt);
  await fillText(page, values);
  assert.equal(await page.textContent('#fdOk'), 'Add text');
  await page.click('#fdOk');
  await page.waitForFunction(() => !document.getElementById('formDialog').open);
}

// The alpha bytes of the active layer, with a lookup a(x, y).
async function alphaOf(page, i = null) {
  const px = await layerPixels(page, i);
  return { ...px, a: (x, y) => px.data[(y * px.width + x) * 4 + 3] };
}

// The layer names of a document state with `name` inserted above its active layer.
function withInserted(d, name) {
  const names = d.layers.map((l) => l.name);
  names.splice(d.active + 1, 0, name);
  return names;
}

// The first row (from y0 down to y1, exclusive) of box columns [x0, x1) holding any ink, or -1.
function firstInkRow(px, x0, x1, y0, y1) {
  for (let y = y0; y < y1; y++) for (let x = Math.max(0, x0); x < Math.min(px.width, x1); x++) if (px.a(x, y)) return y;
  return -1;
}

// The middle of the inked columns of box [x0, x1) x [y0, y1), or null when it holds none.
function inkMiddle(px, x0, x1, y0, y1) {
  let lo = Infinity, hi = -Infinity;
  for (let y = y0; y < y1; y++) for (let x = Math.max(0, x0); x < Math.min(px.width, x1); x++) {
    if (px.a(x, y)) { lo = Math.min(lo, x); hi = Math.max(hi, x); }
  }
  return lo === Infinity ? null : (lo + hi) / 2;
}

s.test('three lines at size 40 start 50 pixels apart, in the main colour, in a new layer above the active one', async (page) => {
  const at = await studio(page, 300, 220, '#ffffff');
  await chooseColour(page, '#c81e1e');
  const before = await docState(page);
  // typed into the text box, which has the focus, with Enter between the lines
  await pressText(page, at, [20, 30]);
  await page.waitForFunction(() => document.activeElement?.id === 'f_text');
  await page.keyboard.type('HH\nHH\nHH');
  await fillText(page, { size: 40 });
  await page.click('#fdOk');
  await page.waitForFunction(() => !document.getElementById('formDialog').open);
  const d = await docState(page);
  assert.deepEqual(d.layers.map((l) => l.name), withInserted(before, 'Text: HH'));
  assert.equal(d.active, before.active + 1);
  const px = await alphaOf(page);
  const tops = [0, 1, 2].map((i) => firstInkRow(px, 0, 300, 30 + 50 * i, 80 + 50 * i));
  assert.ok(tops[0] >= 30 && tops[0] < 45, `the first line's ink starts just below the click: ${tops}`);
  assert.deepEqual(tops.map((t) => t - tops[0]), [0, 50, 100]);
  assert.equal(firstInkRow(px, 0, 300, 0, 30), -1, 'nothing above the click');
  assert.ok(firstInkRow(px, 0, 20, 0, 220) === -1, 'nothing left of the click');
  const solid = px.data.findIndex((v, i) => i % 4 === 3 && v === 255);
  assert.deepEqual(px.data.slice(solid - 3, solid + 1), [200, 30, 30, 255]);
});

s.test('vertical text: columns 1.25 x size apart right to left, an empty line keeps its column', async (page) => {
  const at = await studio(page, 320, 200, 'transparent');
  await placeText(page, at, [250, 20], { text: 'II\n\nI', size: 40, vertical: true });
  const px = await alphaOf(page);
  const column = (k) => [250 - 50 * k - 25, 250 - 50 * k + 25];
  const [c0, c1, c2] = [0, 1, 2].map((k) => inkMiddle(px, ...column(k), 0, 200));
  assert.equal(c1, null, 'the empty line leaves its column empty');
  assert.ok(Math.abs(c0 - 250) <= 2, `the first column is centred on the click: ${c0}`);
  assert.equal(c0 - c2, 100);
  // the first column holds two characters one line height apart; the third only one
  const top0 = firstInkRow(px, ...column(0), 20, 70);
  assert.equal(firstInkRow(px, ...column(0), 70, 120) - top0, 50);
  assert.equal(firstInkRow(px, ...column(2), 70, 200), -1);
});

s.test('smooth edges give soft alpha; without them only fully clear and fully solid pixels', async (page) => {
  const at = await studio(page, 260, 120, 'transparent');
  for (const aa of [true, false]) {
    await placeText(page, at, [10, 10], { text: 'Wave 8', size: 48, aa, italic: true });
    const px = await layerPixels(page);
    const alphas = new Set(px.data.filter((v, i) => i % 4 === 3));
    assert.ok(alphas.has(255), `aa ${aa}: solid ink`);
    const soft = [...alphas].filter((a) => a > 0 && a < 255);
    if (aa) assert.ok(soft.length > 0, 'smooth edges have in-between alpha');
    else assert.deepEqual(soft, [], 'hard edges have none');
  }
});

s.test('layer names from the first line; text off the canvas still adds its layer; blank text adds nothing but is remembered', async (page) => {
  const at = await studio(page, 200, 120, '#ffffff');
  const thirty = 'abcdefghijklmnopqrstuvwxyz0123';
  const cases = [
    { text: thirty + '\nsecond', name: 'Text: ' + thirty.slice(0, 24) },
    { text: '\nafter a break', name: 'Text: ' },
    { text: 'far away', name: 'Text: far away', at: [-150, -90], empty: true },
    { text: '  \n\t', name: null },
  ];
  for (const c of cases) {
    const before = await docState(page);
    await placeText(page, at, c.at || [10, 10], { text: c.text });
    const d = await docState(page);
    if (c.name === null) {
      assert.equal(d.layers.length, before.layers.length, 'blank text adds no layer');
      assert.equal(d.undo, before.undo, 'and no undo step');
      continue;
    }
    assert.equal(d.layers[d.active].name, c.name, JSON.stringify(c.text));
    assert.equal(d.undo, before.undo + 1);
    const ink = (await layerPixels(page)).data.some((v, i) => i % 4 === 3 && v > 0);
    assert.equal(ink, !c.empty, `${JSON.stringify(c.text)} lands on the canvas: ${!c.empty}`);
  }
  await pressText(page, at, [10, 10]);
  assert.equal(await page.inputValue('#f_text'), '  \n\t');
  await page.click('#fdCancel');
});

s.test('the dialog previews on the active layer; Cancel leaves the picture, the history and the choices', async (page) => {
  const at = await studio(page, 200, 120, '#ffffff');
  await addLayer(page);
  await chooseLayer(page, 0);
  await chooseColour(page, '#000000');
  const before = await docState(page);
  await pressText(page, at, [10, 10]);
  await fillText(page, { text: 'MMMM', size: 60 });
  const viewInk = () => readState(page, (o) => {
    const d = o.state.work.view.getContext('2d').getImageData(0, 0, 200, 120).data;
    let n = 0;
    for (let i = 0; i < d.length; i += 4) if (d[i] < 128) n++;
    return n;
  });
  await page.waitForFunction(() => {
    const d = window.__ombrel.state.work.view.getContext('2d').getImageData(0, 0, 200, 120).data;
    for (let i = 0; i < d.length; i += 4) if (d[i] < 128) return true;
    return false;
  });
  const lp = await readState(page, (o) => o.state.state.livePreview && o.state.state.doc.layers.findIndex((l) => l.id === o.state.state.livePreview.id));
  assert.equal(lp, 0, 'the preview is on the layer that was active');
  const bottom = await layerPixels(page, 0);
  assert.ok(bottom.data.every((v) => v === 255), 'the layer itself is untouched');
  await page.click('#fdCancel');
  await page.waitForFunction(() => !window.__ombrel.state.state.livePreview);
  await nextFrames(page, 2);
  assert.equal(await viewInk(), 0);
  const d = await docState(page);
  assert.deepEqual([d.layers.length, d.undo], [before.layers.length, before.undo]);
  await pressText(page, at, [10, 10]);
  assert.equal(await page.inputValue('#f_text'), '', 'Cancel kept the old choices');
  assert.equal(await page.inputValue('#f_size'), '48');
  await page.click('#fdCancel');
});

s.test('text over a locked layer: undo takes the text layer away and makes the old layer active again; redo brings it back with its pixels', async (page) => {
  const at = await studio(page, 200, 120, '#ffffff');
  await addLayer(page);
  await chooseLayer(page, 0);
  // text never draws into the active layer, so a locked one does not stop it
  await setField(page, '#layerLock', true);
  await page.waitForFunction(() => window.__ombrel.state.state.doc.layers[0].lock);
  const before = await docState(page);
  await placeText(page, at, [10, 10], { text: 'Undo me', size: 30 });
  const added = await docState(page);
  assert.deepEqual(added.layers.map((l) => l.name), withInserted(before, 'Text: Undo me'));
  assert.equal(added.active, 1);
  const pixels = await layerPixels(page, 1);
  assert.ok(pixels.data.some((v, i) => i % 4 === 3 && v === 255), 'the text layer holds the text');
  const n = before.layers.length;
  await page.keyboard.press('Control+z');
  await page.waitForFunction((n) => window.__ombrel.state.state.doc.layers.length === n, n);
  const undone = await docState(page);
  assert.deepEqual(undone.layers.map((l) => l.name), before.layers.map((l) => l.name));
  assert.equal(undone.active, 0);
  await page.keyboard.press('Control+y');
  await page.waitForFunction((n) => window.__ombrel.state.state.doc.layers.length === n + 1, n);
  const redone = await docState(page);
  assert.deepEqual(redone.layers.map((l) => l.name), added.layers.map((l) => l.name));
  assert.equal(redone.active, 1);
  assert.deepEqual(await layerPixels(page, 1), pixels);
});

s.test('the dialog opens with the last choices, also after a reload', async (page) => {
  let at = await studio(page, 200, 120, '#ffffff');
  const chosen = { text: 'Hello\nworld', font: 'Georgia', size: 72, bold: true, italic: true, vertical: true, aa: false };
  await placeText(page, at, [150, 10], chosen);
  await page.reload();
  await page.waitForFunction(() => window.__ombrel && document.getElementById('newBtn'));
  at = await studio(page, 200, 120, '#ffffff');
  await page.keyboard.press('t');
  await page.waitForFunction(() => window.__ombrel.state.state.tool === 'text');
  await page.mouse.click(at.x + 10, at.y + 10);
  await page.waitForFunction(() => document.getElementById('formDialog').open);
  const shown = await page.evaluate(() => {
    const f = (id) => document.getElementById('f_' + id);
    return {
      text: f('text').value, font: f('font').value, size: Number(f('size').value),
      bold: f('bold').checked, italic: f('italic').checked, vertical: f('vertical').checked, aa: f('aa').checked,
    };
  });
  assert.deepEqual(shown, chosen);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'f_text', 'the text box has the focus');
  await page.click('#fdCancel');
});

// The tool pill, the size and opacity controls, the Brush panel and panel
// hiding, driven through the page's own buttons, fields and keys.
import assert from 'node:assert/strict';
import { e2eSuite } from './helpers.js';

const s = e2eSuite();

// A fresh 300 x 200 document with a white background.
function newDoc(page) {
  return page.evaluate(() => window.__ombrel.project.newDoc('Panels', 300, 200, '#ffffff'));
}

// Types a size into the size field and commits it with Enter.
async function typeSize(page, text) {
  await page.fill('#sizeVal', text);
  await page.press('#sizeVal', 'Enter');
}

// Sets the opacity slider as a person would: a press on its track at the value's place.
async function setOpacitySlider(page, value) {
  await page.evaluate((v) => {
    const r = document.getElementById('opacitySlider');
    r.value = String(v);
    r.dispatchEvent(new Event('input', { bubbles: true }));
    r.dispatchEvent(new Event('change', { bubbles: true }));
  }, value);
}

// What the tool pill and the size controls show now.
function shown(page) {
  return page.evaluate(() => ({
    tool: document.querySelector('#tools .tool-btn.on')?.dataset.tool,
    size: document.getElementById('sizeVal').value,
    opacity: document.getElementById('opacityVal').textContent,
    marked: [...document.querySelectorAll('#sizePresets .size-preset.on')].map((b) => b.dataset.size),
    cursor: document.getElementById('viewport').style.cursor,
    hint: document.getElementById('stHint').textContent,
  }));
}

s.test('Brush and Eraser each keep their own size and opacity', async (page) => {
  await newDoc(page);
  await page.click('#tools [data-tool="brush"]');
  await typeSize(page, '33');
  await setOpacitySlider(page, 45);
  await page.click('#tools [data-tool="eraser"]');
  let now = await shown(page);
  assert.deepEqual([now.tool, now.size, now.opacity, now.cursor], ['eraser', '40', '100%', 'none']);
  assert.equal(now.hint, 'Erases with the shape of the current brush');
  await typeSize(page, '7');
  await setOpacitySlider(page, 80);
  await page.click('#tools [data-tool="brush"]');
  now = await shown(page);
  assert.deepEqual([now.tool, now.size, now.opacity], ['brush', '33', '45%']);
  await page.click('#tools [data-tool="eraser"]');
  now = await shown(page);
  assert.deepEqual([now.size, now.opacity], ['7', '80%']);
  // the pointer shapes of a few other tools
  for (const [tool, cursor] of [['hand', 'grab'], ['move', 'move'], ['fill', 'crosshair'], ['eyedropper', 'crosshair']]) {
    await page.click(`#tools [data-tool="${tool}"]`);
    assert.equal((await shown(page)).cursor, cursor, tool);
  }
  // the brush preset's size was stored with the presets
  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('ombrel.brushes')).find((b) => b.id === window.__ombrel.state.paint.brush.id).size);
  assert.equal(stored, 33);
});

s.test('size presets: 12 marks its button, 13 none; typed 0 and 5000 clamp; the slider is logarithmic', async (page) => {
  await newDoc(page);
  await page.click('#sizePresets [data-size="12"]');
  let now = await shown(page);
  assert.deepEqual([now.size, now.marked], ['12', ['12']]);
  await typeSize(page, '13');
  assert.deepEqual((await shown(page)).marked, []);
  await typeSize(page, '0');
  now = await shown(page);
  assert.deepEqual([now.size, now.marked], ['1', ['1']]);
  await typeSize(page, '5000');
  assert.equal((await shown(page)).size, '1000');
  const slid = await page.evaluate(() => {
    const r = document.getElementById('sizeSlider');
    const out = [];
    for (const v of [0, 500, 1000]) {
      r.value = String(v);
      r.dispatchEvent(new Event('input', { bubbles: true }));
      out.push(document.getElementById('sizeVal').value);
    }
    return out;
  });
  assert.deepEqual(slid, ['0.5', '22', '1000']);
});

s.test('brush search opens collapsed groups; deleting selects the first preset, the last one stays', async (page) => {
  await newDoc(page);
  const groups = await page.$$eval('#brushList .brush-group', (els) => els.map((e) => e.dataset.group));
  assert.ok(groups.length >= 2);
  await page.click(`#brushList .brush-group[data-group="${groups[0]}"]`);
  const hiddenRows = await page.evaluate((g) => window.__ombrel.state.paint.brushes.filter((b) => b.group === g)
    .every((b) => !document.querySelector(`#brushList .brush-row[data-id="${b.id}"]`)), groups[0]);
  assert.ok(hiddenRows, 'a collapsed group shows no rows');
  const firstName = await page.evaluate((g) => window.__ombrel.state.paint.brushes.find((b) => b.group === g).name, groups[0]);
  const q = firstName.slice(0, 3).toLowerCase();
  await page.fill('#brushSearch', q);
  const found = await page.evaluate((q) => ({
    rows: [...document.querySelectorAll('#brushList .brush-row .brush-name')].map((e) => e.textContent),
    want: window.__ombrel.state.paint.brushes.filter((b) => b.name.toLowerCase().includes(q)).map((b) => b.name),
    carets: [...document.querySelectorAll('#brushList .bg-caret')].map((e) => e.dataset.open),
  }), q);
  assert.deepEqual(found.rows.sort(), found.want.sort());
  assert.ok(found.carets.every((c) => c === 'yes'), 'every group with matches is open while searching');
  await page.fill('#brushSearch', '');

  // delete the selected (third) preset: the first becomes selected
  page.on('dialog', (d) => d.accept());
  const ids = await page.evaluate(() => window.__ombrel.state.paint.brushes.map((b) => b.id));
  await page.evaluate((id) => window.__ombrel.workspace.brushPanel.selectBrush(id), ids[2]);
  await page.click('#brushDelBtn');
  const after = await page.evaluate(() => ({ ids: window.__ombrel.state.paint.brushes.map((b) => b.id), sel: window.__ombrel.state.paint.brush.id }));
  assert.equal(after.ids.length, ids.length - 1);
  assert.ok(!after.ids.includes(ids[2]));
  assert.equal(after.sel, ids[0]);
  // down to one: the button then does nothing
  await page.evaluate(() => { const P = window.__ombrel.state.paint; P.brushes.splice(1); });
  await page.click('#brushDelBtn');
  assert.equal(await page.evaluate(() => window.__ombrel.state.paint.brushes.length), 1);
});

s.test('hidden panels and collapsed groups survive a reload; Tab hides the columns; Show all panels brings everything back', async (page) => {
  await newDoc(page);
  const group = await page.$eval('#brushList .brush-group', (e) => e.dataset.group);
  await page.click(`#brushList .brush-group[data-group="${group}"]`);
  for (const id of ['brushPreview', 'navigator']) await page.click(`[data-panel="${id}"] .pclose`);
  const booted = page.waitForEvent('console', { predicate: (m) => m.text() === 'ombrel: booted' });
  await page.reload();
  await booted;
  await newDoc(page);
  const state = await page.evaluate((g) => ({
    hidden: [...document.querySelectorAll('[data-panel]')].filter((p) => p.classList.contains('hidden')).map((p) => p.dataset.panel),
    caret: document.querySelector(`#brushList .brush-group[data-group="${g}"] .bg-caret`).dataset.open,
  }), group);
  assert.deepEqual(state.hidden.sort(), ['brushPreview', 'navigator']);
  assert.equal(state.caret, 'no');

  // hide the rest one by one, then Tab
  for (const id of ['color', 'brushControl', 'brush', 'brushSize', 'layer']) await page.click(`[data-panel="${id}"] .pclose`);
  await page.click('#viewport', { position: { x: 5, y: 5 } });
  await page.keyboard.press('Tab');
  const off = await page.evaluate(() => ({
    bodyOff: document.body.classList.contains('panels-off'),
    cols: ['leftCol', 'rightCol'].map((id) => document.getElementById(id).offsetParent === null),
    tools: document.getElementById('tools').offsetParent !== null,
  }));
  assert.deepEqual(off, { bodyOff: true, cols: [true, true], tools: true });
  await page.evaluate(() => window.__ombrel.workspace.panels.showAllPanels());
  const back = await page.evaluate(() => ({
    bodyOff: document.body.classList.contains('panels-off'),
    shown: [...document.querySelectorAll('[data-panel]')].filter((p) => p.offsetParent !== null).length,
    stored: localStorage.getItem('ombrel.hiddenPanels'),
  }));
  assert.deepEqual(back, { bodyOff: false, shown: 7, stored: '[]' });
});

s.test('toolbar: snap icons, symmetry with radial slices, and tool options change their values', async (page) => {
  await newDoc(page);
  await page.click('#snapIcons [data-snap="circle"]');
  let got = await page.evaluate(() => ({ snap: window.__ombrel.state.paint.snap, on: document.querySelector('#snapIcons .on').dataset.snap }));
  assert.deepEqual(got, { snap: 'circle', on: 'circle' });
  await page.check('#symOn');
  await page.click('#symType + .gsel');
  await page.click('.gsel-pop .mi:has-text("Radial")');
  await page.fill('#radialN', '40');
  await page.press('#radialN', 'Enter');
  await page.dispatchEvent('#radialN', 'change');
  got = await page.evaluate(() => ({ sym: window.__ombrel.state.paint.sym, n: window.__ombrel.state.paint.radialN, shown: !document.getElementById('radialN').classList.contains('hidden') }));
  assert.deepEqual(got, { sym: 'radial', n: 24, shown: true });
  // The field shows the slice count in use, not the typed value that was clamped.
  for (const [typed, used] of [['30', '24'], ['1', '3'], ['', '6'], ['7.6', '8']]) {
    await page.fill('#radialN', typed);
    await page.press('#radialN', 'Enter');
    await page.dispatchEvent('#radialN', 'change');
    assert.deepEqual(await page.evaluate(() => [document.getElementById('radialN').value, String(window.__ombrel.state.paint.radialN)]), [used, used], `typed ${typed}`);
  }
  await page.uncheck('#symOn');
  assert.equal(await page.evaluate(() => window.__ombrel.state.paint.sym), 'off');
  await page.click('#tools [data-tool="fill"]');
  await page.uncheck('#toolOptions [data-opt="fillExpand"]');
  await page.click('#tools [data-tool="shape"]');
  await page.click('#toolOptions .seg button[data-value="rect"]');
  await page.click('#tools [data-tool="brush"]');
  got = await page.evaluate(() => ({ opt: window.__ombrel.state.opt, empty: document.getElementById('toolOptions').classList.contains('hidden') }));
  assert.deepEqual([got.opt.fillExpand, got.opt.shapeType, got.empty], [0, 'rect', true]);
});

s.test('every gear button either opens its dialog or is disabled, and a brush row\'s gear chooses that brush and opens its settings', async (page) => {
  await newDoc(page);
  // choosing a brush redraws the list, so each gear is found again by its place
  const gears = page.locator('#studio .brush-gear, #studio .layer-gear, #studio button[title*="settings" i], #studio button[title*="properties" i]');
  const count = await gears.count();
  assert.ok(count >= 3, 'the brush rows, the Brush panel foot and the layer rows have gears');
  const dead = [];
  for (let i = 0; i < count; i++) {
    const gear = gears.nth(i);
    const what = await gear.evaluate((b) => `${b.id || b.className} "${b.title}"`);
    if (await gear.isDisabled()) continue;
    await gear.click();
    const opened = await page.waitForSelector('dialog[open]', { timeout: 1500 }).then(() => true, () => false);
    if (!opened) dead.push(what);
    else await page.keyboard.press('Escape');
    await page.waitForSelector('dialog[open]', { state: 'detached', timeout: 1500 }).catch(() => {});
  }
  assert.deepEqual(dead, [], 'enabled gears that open nothing');
  // a row's gear selects that brush and opens the settings of it
  const row = page.locator('#brushList .brush-row:not(.on)').first();
  const id = await row.getAttribute('data-id');
  const name = await row.locator('.brush-name').textContent();
  await row.locator('.brush-gear').click();
  await page.waitForSelector('#formDialog[open]');
  assert.equal(await page.evaluate(() => window.__ombrel.state.paint.brush.id), id);
  assert.equal(await page.textContent('#fdTitle'), `Brush settings: ${name}`);
});

s.test('a tool pill button is disabled exactly when its Tool menu entry is, and a dead tool cannot be chosen by click or key', async (page) => {
  await newDoc(page);
  await page.click('#menubar [data-menu="Tool"]');
  const menu = await page.$$eval('.menu .mi', (rows) => rows.map((r) => [r.querySelector('.ml').textContent, r.classList.contains('disabled')]));
  await page.keyboard.press('Escape');
  const pill = await page.$$eval('#tools .tool-btn', (bs) => bs.map((b) => [b.title.replace(/ \([^)]*\)$/, ''), b.disabled]));
  assert.deepEqual(pill, menu);
  // Every tool of the column is built now; a tool added to the column
  // before its module must still be dead to click and key alike.
  for (const b of await page.$$('#tools .tool-btn:disabled')) {
    await b.click({ force: true });
    assert.equal(await page.evaluate(() => window.__ombrel.state.state.tool), 'brush');
  }
  // the keys of the dead tools, from their buttons' titles ("Text (T)")
  const keys = await page.$$eval('#tools .tool-btn:disabled', (bs) => bs.map((b) => b.title.match(/\(([^)]*)\)$/)[1]));
  for (const key of keys) {
    await page.keyboard.press(key.replace(/[A-Z]$/, (c) => c.toLowerCase()));
    assert.equal(await page.evaluate(() => window.__ombrel.state.state.tool), 'brush', `key ${key}`);
  }
});

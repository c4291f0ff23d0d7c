// The menu bar and the page's keys in the browser: shortcuts that must not
// reach the web view, tool keys, typing that must not switch tools, arrow
// nudges, Escape during a stroke, sliding along the bar, and a sweep that
// runs every enabled menu entry in a document.
import assert from 'node:assert/strict';
import { e2eSuite } from './helpers.js';
import { newDoc as newDocByDialog, studio, drag, chooseLayer, nextFrames, saveLabel, layerPixel } from './harness.js';

const s = e2eSuite();

// A 200 x 120 document through the New canvas dialog: Background (white) and Layer 1 (id 2), Layer 1 active.
function newDoc(page) {
  return newDocByDialog(page, { name: 'Keys', width: 200, height: 120, bg: '#ffffff' });
}

// The current tool id.
function tool(page) {
  return page.evaluate(() => window.__ombrel.state.state.tool);
}

// Alpha of the active layer at (x, y).
async function activeAlpha(page, x, y) {
  return (await layerPixel(page, null, x, y))[3];
}

// Records, after the page's own handlers, whether each key-down was suppressed.
function watchKeys(page) {
  return page.evaluate(() => {
    window.keyLog = [];
    window.addEventListener('keydown', (e) => window.keyLog.push([e.key, e.defaultPrevented]));
  });
}

// The open bar button's title and the number of open menus.
function barState(page) {
  return page.evaluate(() => ({
    open: [...document.querySelectorAll('#menubar .open')].map((b) => b.textContent),
    menus: document.querySelectorAll('.menu[data-level]').length,
    first: document.querySelector('.menu[data-level="0"] .mi .ml')?.textContent ?? null,
  }));
}

s.test('Ctrl+E on the bottom layer does nothing and does not reach the web view', async (page) => {
  await newDoc(page);
  await watchKeys(page);
  await chooseLayer(page, 0);
  await page.keyboard.press('Control+e');
  const after = await page.evaluate(() => ({
    layers: window.__ombrel.state.state.doc.layers.length,
    toast: document.getElementById('toast')?.textContent ?? '',
    log: window.keyLog,
  }));
  assert.equal(after.layers, 2);
  assert.ok(!after.toast.includes('Nothing below'), 'a disabled shortcut is swallowed silently');
  assert.deepEqual(after.log.at(-1), ['e', true]);
  // On the upper layer the same key merges.
  await chooseLayer(page, 1);
  await page.keyboard.press('Control+e');
  assert.equal(await page.evaluate(() => window.__ombrel.state.state.doc.layers.length), 1);
});

s.test('B selects the Brush, Shift+B the Dot pen, and Caps Lock B still the Brush', async (page) => {
  await newDoc(page);
  await page.keyboard.press('e');
  assert.equal(await tool(page), 'eraser');
  await page.keyboard.press('Shift+B');
  assert.equal(await tool(page), 'dot');
  await page.keyboard.press('b');
  assert.equal(await tool(page), 'brush');
  await page.keyboard.press('e');
  // Caps Lock: the key value is upper case without Shift.
  await page.evaluate(() => document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'B', bubbles: true, cancelable: true })));
  assert.equal(await tool(page), 'brush');
});

s.test('typing in the rename field, a dialog or the chat box never switches tools', async (page) => {
  await newDoc(page);
  assert.equal(await tool(page), 'brush');
  await page.evaluate(() => document.querySelector('#layerList .layer-row.on .layer-name')
    .dispatchEvent(new MouseEvent('dblclick', { bubbles: true })));
  await page.waitForSelector('#layerList .layer-rename');
  await page.keyboard.type('ev');
  assert.equal(await tool(page), 'brush');
  await page.keyboard.press('Escape');
  await page.click('#menubar [data-menu="View"]');
  await page.click('.menu .mi:has-text("Grid size…")');
  await page.waitForSelector('#formDialog[open]');
  await page.keyboard.press('e');
  await page.keyboard.press('v');
  assert.equal(await tool(page), 'brush');
  await page.keyboard.press('Escape');
  await page.evaluate(() => document.getElementById('claudeDrawer')?.classList.add('open'));
  await page.focus('#claudeInput');
  await page.keyboard.type('eve');
  assert.equal(await tool(page), 'brush');
  assert.equal(await page.inputValue('#claudeInput'), 'eve');
});

s.test('keys do nothing while a drop-down has the focus, the gel button included', async (page) => {
  const at = await studio(page, 200, 120, '#ffffff', 'Keys');
  await drag(page, at, [20, 60], [180, 60]);
  assert.equal(await activeAlpha(page, 100, 60), 255, 'a stroke across the layer');
  const undoDepth = () => page.evaluate(() => window.__ombrel.state.hist.undo.length);
  // A pick in the Blending drop-down gives the focus back to its button.
  await page.click('#blendSelect + .gsel');
  await page.click('.gsel-pop .mi:has-text("Multiply")');
  assert.equal(await page.evaluate(() => document.activeElement === document.querySelector('#blendSelect + .gsel')), true);
  const depth = await undoDepth();
  for (const key of ['e', 'Delete', 'Backspace', 'b', 'Shift+Z', 'Control+Shift+N']) await page.keyboard.press(key);
  assert.equal(await tool(page), 'brush', 'E did not switch to the Eraser');
  assert.equal(await activeAlpha(page, 100, 60), 255, 'Delete and Backspace did not clear the layer');
  assert.equal(await undoDepth(), depth, 'nothing was recorded');
  assert.equal(await page.evaluate(() => [window.__ombrel.state.state.doc.layers.length, window.__ombrel.state.state.transparentMode].join()), '2,false');
  // The drop-down's own keys still work: Arrow Down picks the next blend.
  await page.keyboard.press('ArrowDown');
  assert.equal(await page.evaluate(() => window.__ombrel.state.state.doc.layers[1].blend), 'screen');
  // Tab moves the focus on, as from a native drop-down, and leaves the panels alone.
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.body.classList.contains('panels-off')), false);
  // Once the focus leaves the drop-down, the keys act again.
  await page.evaluate(() => document.activeElement.blur());
  await page.keyboard.press('e');
  assert.equal(await tool(page), 'eraser');
});

s.test('Ctrl+S in the name field commits the typed name and saves; other shortcuts stay ignored there', async (page) => {
  await newDocByDialog(page, { name: 'Keys' });
  await page.click('#projName');
  await page.fill('#projName', 'Typed name');
  await page.keyboard.press('e');
  await page.keyboard.press('Backspace');
  assert.equal(await tool(page), 'brush', 'typing never switches tools');
  await page.fill('#projName', 'Typed name');
  await page.keyboard.press('Control+s');
  await page.waitForFunction(() => /^Saved /.test(document.getElementById('saveState').textContent));
  const got = await page.evaluate(async () => {
    const { state } = window.__ombrel.state;
    const list = await (await fetch('/api/projects')).json();
    return { name: state.doc.name, savedName: state.doc.savedName, dirty: state.dirty, stored: list.projects.some((p) => p.name === 'Typed name'), focused: document.activeElement.id };
  });
  assert.deepEqual(got, { name: 'Typed name', savedName: 'Typed name', dirty: false, stored: true, focused: '' });
  // The name was committed before the save: nothing marks the saved document unsaved afterwards.
  await page.click('#layerList .layer-row[data-i="0"]');
  assert.match(await saveLabel(page), /^Saved /);
});

s.test('arrows with the Move tool nudge the layer by 1, Shift by 10; a locked layer refuses', async (page) => {
  await newDoc(page);
  await page.evaluate(() => {
    const o = window.__ombrel;
    const c = o.documentOps.cv(o.documentOps.active()).getContext('2d');
    c.fillStyle = '#000';
    c.fillRect(50, 50, 1, 1);
  });
  await watchKeys(page);
  await page.keyboard.press('v');
  assert.equal(await tool(page), 'move');
  const undo0 = await page.evaluate(() => window.__ombrel.state.hist.undo.length);
  await page.keyboard.press('Shift+ArrowRight');
  assert.equal(await activeAlpha(page, 50, 50), 0);
  assert.equal(await activeAlpha(page, 60, 50), 255);
  await page.keyboard.press('ArrowDown');
  assert.equal(await activeAlpha(page, 60, 51), 255);
  assert.equal(await page.evaluate(() => window.__ombrel.state.hist.undo.length), undo0 + 2, 'each nudge is one step');
  const arrows = await page.evaluate(() => window.keyLog.filter(([k]) => k.startsWith('Arrow')));
  assert.equal(arrows.length, 2);
  assert.ok(arrows.every(([, prevented]) => prevented), 'the page does not scroll');
  await page.evaluate(() => { window.__ombrel.documentOps.active().lock = true; });
  await page.keyboard.press('Shift+ArrowLeft');
  assert.equal(await activeAlpha(page, 60, 51), 255, 'a locked layer does not move');
  assert.match(await page.textContent('#toast'), /locked/);
});

s.test('Escape during a stroke cancels it', async (page) => {
  await newDoc(page);
  const box = await page.locator('#viewport').boundingBox();
  const cx = box.x + box.width / 2;
  const cy = box.y + box.height / 2;
  const undo0 = await page.evaluate(() => window.__ombrel.state.hist.undo.length);
  await page.mouse.move(cx - 30, cy);
  await page.mouse.down();
  await page.mouse.move(cx + 30, cy, { steps: 8 });
  assert.equal(await page.evaluate(() => window.__ombrel.state.state.busyStroke), true);
  await page.keyboard.press('Escape');
  await page.mouse.move(cx + 40, cy, { steps: 2 });
  await page.mouse.up();
  const after = await page.evaluate(() => ({ busy: window.__ombrel.state.state.busyStroke, undo: window.__ombrel.state.hist.undo.length }));
  assert.equal(after.busy, false);
  assert.equal(after.undo, undo0, 'nothing was recorded');
  const doc = await page.evaluate(() => { const d = window.__ombrel.state.state.doc; return [d.width, d.height]; });
  let painted = 0;
  for (let x = 0; x < doc[0]; x += 4) painted += (await activeAlpha(page, x, Math.floor(doc[1] / 2))) > 0 ? 1 : 0;
  assert.equal(painted, 0, 'the layer holds no paint');
});

s.test('the bar: hovering from File to Edit switches menus, clicking the open one closes it', async (page) => {
  await newDoc(page);
  const titles = await page.$$eval('#menubar > button', (bs) => bs.map((b) => b.textContent));
  assert.deepEqual(titles, ['File', 'Edit', 'Layer', 'Filter', 'Select', 'Snap', 'Colour', 'Brush', 'View', 'Animation', 'Tool', 'Window', 'Help']);
  await page.hover('#menubar [data-menu="Edit"]');
  assert.equal((await barState(page)).menus, 0, 'hovering opens nothing while no menu is open');
  await page.click('#menubar [data-menu="File"]');
  assert.deepEqual(await barState(page), { open: ['File'], menus: 1, first: 'New…' });
  const placed = await page.evaluate(() => {
    const b = document.querySelector('#menubar [data-menu="File"]').getBoundingClientRect();
    const m = document.querySelector('.menu[data-level="0"]').getBoundingClientRect();
    return [Math.round(m.left - b.left), Math.round(m.top - b.bottom)];
  });
  assert.deepEqual(placed, [0, 4]);
  await page.hover('#menubar [data-menu="Edit"]');
  assert.deepEqual(await barState(page), { open: ['Edit'], menus: 1, first: 'Undo' });
  await page.click('#menubar [data-menu="Edit"]');
  assert.deepEqual(await barState(page), { open: [], menus: 0, first: null });
  await page.click('#menubar [data-menu="File"]');
  assert.deepEqual((await barState(page)).open, ['File']);
  await page.click('#menubar [data-menu="File"]');
  assert.deepEqual(await barState(page), { open: [], menus: 0, first: null });
});

s.test('the shortcuts dialog lists keyed entries and the fixed rows; About says where it runs', async (page) => {
  await newDoc(page);
  await page.click('#menubar [data-menu="Help"]');
  await page.click('.menu .mi:has-text("Keyboard shortcuts…")');
  await page.waitForSelector('#formDialog[open] .shortcut-grid');
  const grid = await page.$$eval('.shortcut-grid > span', (els) => els.map((e) => e.textContent));
  const pairs = [];
  for (let i = 0; i < grid.length; i += 2) pairs.push([grid[i], grid[i + 1]]);
  for (const want of [['File ▸ Save as…', 'Ctrl+Shift+S'], ['Layer ▸ Merge down', 'Ctrl+E'], ['Colour ▸ Swap main and second colour', 'X'], ['Tool ▸ Dot pen', 'Shift+B'], ['Pan', 'Space + drag / middle mouse'], ['Undo / redo', 'Two / three-finger tap']]) {
    assert.ok(pairs.some(([a, b]) => a === want[0] && b === want[1]), `row ${want.join(' / ')}`);
  }
  assert.equal(pairs.at(-7)[0], 'Pan');
  assert.equal(await page.textContent('#fdOk'), 'Close');
  assert.equal(await page.isVisible('#fdCancel'), false, 'no Cancel beside Close');
  await page.click('#fdOk');
  await page.click('#menubar [data-menu="Help"]');
  await page.click('.menu .mi:has-text("About Ombrel")');
  await page.waitForSelector('#formDialog[open] .about-box');
  assert.equal(await page.isVisible('#fdCancel'), false, 'no Cancel beside Close');
  const where = await page.evaluate(() => (document.body.classList.contains('desktop') ? 'desktop app' : 'browser'));
  assert.equal(await page.textContent('.about-version'), `Version 1.0 · ${where}`);
});

// Runs one menu entry by its path of labels (menu title, then entry, then
// submenu entry) with the mouse. A menu is built and placed where it shows
// as the click or the pointer's entering its row is handled, so the pointer
// goes straight to each row instead of waiting frames for it to hold still.
// The caller checks that the menus closed, which shows the click reached its entry.
async function runEntry(page, menu, label, subLabel) {
  await pointAt(page, `#menubar [data-menu="${menu}"]`);
  if (subLabel === undefined) {
    await pointAt(page, '.menu[data-level="0"] .mi', label);
  } else {
    await pointAt(page, '.menu[data-level="0"] .mi', label, { click: false });
    await pointAt(page, '.menu[data-level="1"] .mi', subLabel);
  }
}

// Clicks the centre of the first element matching `selector` (the first
// menu row labelled `label` when given), or only moves the pointer there;
// fails when there is none. One look in the page for where it shows, then
// the pointer's own events: a locator's click takes several round trips
// more, and the sweep clicks some 180 entries (half its processor time went
// into the clicks).
async function pointAt(page, selector, label = null, { click = true } = {}) {
  const at = await page.evaluate(([selector, label]) => {
    const el = [...document.querySelectorAll(selector)].find((e) => label === null || e.querySelector('.ml')?.textContent === label);
    const r = el?.getBoundingClientRect();
    return r && { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  }, [selector, label]);
  assert.ok(at, `${label ?? selector} is shown`);
  if (click) await page.mouse.click(at.x, at.y);
  else await page.mouse.move(at.x, at.y);
}

// Waits until the requests an entry started have ended; one still open after
// 20 s fails the sweep by name instead of holding it until its time limit.
async function requestsEnded(page, pending, entry) {
  const since = Date.now();
  while (pending.size > 0) {
    const open = [...pending].map((r) => `${r.method()} ${new URL(r.url()).pathname}`);
    assert.ok(Date.now() - since < 20000, `${entry} left requests open: ${open.join(', ')}`);
    await nextFrames(page, 1);
  }
}

s.test('every enabled entry of every menu runs in a document without an error', async (page) => {
  page.on('dialog', (d) => d.dismiss().catch(() => {}));
  page.on('filechooser', () => {});
  // Print… opens a window that prints; it is closed as the artist would close it.
  page.on('popup', (p) => p.close().catch(() => {}));
  // Requests the entries started: an entry such as Settings opens its dialog
  // only once the host has answered. Each request is tracked by itself, since
  // a count would be thrown off by requests that began before the sweep; the
  // desktop bridge's long poll is always waiting and belongs to no entry.
  const pending = new Set();
  page.on('request', (r) => { if (!new URL(r.url()).pathname.startsWith('/api/app/events')) pending.add(r); });
  for (const ended of ['requestfinished', 'requestfailed']) page.on(ended, (r) => pending.delete(r));
  await newDoc(page);
  const titles = await page.$$eval('#menubar > button', (bs) => bs.map((b) => b.textContent));
  let ran = 0;
  for (const menu of titles) {
    await page.click(`#menubar [data-menu="${menu}"]`);
    const entries = await page.$$eval('.menu[data-level="0"] .mi:not(.disabled)', (rows) => rows.map((r) => ({ label: r.querySelector('.ml').textContent, sub: !!r.querySelector('.ms') })));
    const jobs = [];
    for (const e of entries) {
      if (!e.sub) { jobs.push([e.label]); continue; }
      await pointAt(page, '.menu[data-level="0"] .mi', e.label, { click: false });
      const subs = await page.$$eval('.menu[data-level="1"] .mi:not(.disabled)', (rows) => rows.map((r) => r.querySelector('.ml').textContent));
      for (const sub of subs) jobs.push([e.label, sub]);
    }
    await page.keyboard.press('Escape');
    for (const [label, sub] of jobs) {
      await runEntry(page, menu, label, sub);
      // The menus closed as the entry ran (no entry opens one), unless an
      // earlier entry has disabled it meanwhile; then two frames for what it started.
      const after = await page.evaluate(async (last) => {
        const open = [...document.querySelectorAll('.menu[data-level] .mi')]
          .filter((r) => r.querySelector('.ml').textContent === last);
        await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
        return open.length === 0 ? 'ran' : open.every((r) => r.classList.contains('disabled')) ? 'disabled' : 'missed';
      }, sub ?? label);
      assert.notEqual(after, 'missed', `the click reached ${menu} ▸ ${label}${sub ? ' ▸ ' + sub : ''}`);
      if (after === 'ran') ran += 1;
      await requestsEnded(page, pending, `${menu} ▸ ${label}${sub ? ' ▸ ' + sub : ''}`);
      // Two frames on, whatever the entry opened is closed again, and a left document is made anew.
      await page.evaluate(async () => {
        await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
        for (const d of document.querySelectorAll('dialog[open]')) d.close('cancel');
        if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
      });
      await page.keyboard.press('Escape');
      const hasDoc = await page.evaluate(() => !!window.__ombrel.state.state.doc && !document.getElementById('studio').classList.contains('hidden'));
      if (!hasDoc) await newDoc(page);
      const pageErrors = page.errors.filter((m) => m.startsWith('page:'));
      assert.deepEqual(pageErrors, [], `after ${menu} ▸ ${label}${sub ? ' ▸ ' + sub : ''}`);
    }
  }
  assert.ok(ran > 60, `${ran} entries ran`);
}, { allowErrors: true, timeout: 300000 });

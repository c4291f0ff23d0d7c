// The gallery and the project workflow against the real host and real files:
// the gallery grid, New canvas, saving (clash question, cleaned names,
// renames), Save as, Download a copy, the Leave dialog, Open recent,
// autosave with backups, the Settings dialog and the folder bar, and the
// three mends (a change during a save, a rename whose write failed, failed
// trash / folder pick / Show in Explorer reported).

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { e2eSuite, downloadBytes } from './helpers.js';
import { readState, actualPixels, fillRect, menuPath, chooseTool, leaveStudio, showGallery, save, waitToast, saveLabel, projectState } from './harness.js';

const s = e2eSuite();
const projects = () => s.host.dirs.projects;
const file = (name) => path.join(projects(), name + '.brv');

// Empties the projects folder (backups and trash included).
function clearProjects() {
  fs.rmSync(projects(), { recursive: true, force: true });
  fs.mkdirSync(projects(), { recursive: true });
}

// Writes a small stored project without layers (it opens with one blank layer).
function writeProject(name, width = 64, height = 48) {
  fs.mkdirSync(projects(), { recursive: true });
  const data = { thumb: '', app: 'Ombrel', format: 'brv', version: 1, width, height, active: 0, anim: { onion: false, fps: 8 }, layers: [] };
  fs.writeFileSync(file(name), JSON.stringify(data));
}

// The .brv names in the projects folder, sorted.
function storedNames() {
  if (!fs.existsSync(projects())) return [];
  return fs.readdirSync(projects()).filter((f) => f.endsWith('.brv')).map((f) => f.slice(0, -4)).sort();
}

// Runs the autosave's tick in the page and returns its result (null when it
// saves nothing, else whether its save worked): the tick's five-minute timer
// is not waited for, so the page's workflow module is called as the timer
// calls it (through the handle: importing the module again would make a
// second copy with a state of its own when the page's scripts are bundled).
function autosaveTick(page) {
  return page.evaluate(async () => {
    const p = window.__ombrel.workflow.autosaveTick();
    return p && await p;
  });
}

// Paints a small square on the active layer: a rectangle selection filled with the Fill selection tool.
async function paintSomething(page, colour = '#d02020') {
  const at = await actualPixels(page);
  await fillRect(page, at, colour, [2, 2, 8, 8]);
}

// Fails when the page reported anything but the host's refusals these tests provoke.
function onlyRefusals(page) {
  const other = page.errors.filter((e) => !/Failed to load resource: the server responded with a status of (409|500)/.test(e));
  assert.deepEqual(other, []);
}

// Opens a stored project through its gallery card.
async function openCard(page, name) {
  await showGallery(page);
  await page.locator(`.card[data-name="${name}"] .tile`).click();
  await page.waitForFunction((n) => !document.getElementById('studio').classList.contains('hidden')
    && document.getElementById('projName').value === n, name);
}

// Makes a new never-saved document through the New canvas dialog.
async function newCanvas(page, { name = 'Untitled artwork', w = '200', h = '120', bg = '#ffffff' } = {}) {
  await page.click('#newBtn');
  await page.evaluate(({ name, w, h, bg }) => {
    document.getElementById('newName').value = name;
    document.getElementById('newW').value = w;
    document.getElementById('newH').value = h;
    document.getElementById('newBg').value = bg;
  }, { name, w, h, bg });
  await page.click('#newCreate');
  await page.waitForFunction(() => !document.getElementById('studio').classList.contains('hidden'));
}

s.test('an empty folder shows the New canvas card and the note; stored projects show as cards', async (page) => {
  clearProjects();
  await showGallery(page);
  const grid = await page.$$eval('#projectGrid > *', (els) => els.map((e) => e.textContent.trim()));
  assert.deepEqual(grid, ['New canvas', 'No projects yet. Make your first canvas!']);
  assert.equal(await page.locator('#folderPath').textContent(), projects());
  assert.equal(await page.locator('#folderPath').getAttribute('title'), projects());

  writeProject('Older', 300, 200);
  fs.utimesSync(file('Older'), new Date(2020, 0, 2), new Date(2020, 0, 2));
  writeProject('Newer', 64, 48);
  await showGallery(page);
  const cards = await page.$$eval('#projectGrid .card:not(.new)', (els) => els.map((e) => ({
    name: e.querySelector('.name').textContent,
    sub: e.querySelector('.card-sub').textContent,
    more: e.querySelector('.more').title,
  })));
  assert.deepEqual(cards.map((c) => c.name), ['Newer', 'Older'], 'newest first, as the host orders them');
  const olderDate = await page.evaluate(() => new Date(2020, 0, 2).toLocaleDateString());
  assert.equal(cards[1].sub, `300×200 · ${olderDate}`);
  assert.equal(cards[0].more, 'More');
  assert.equal(await page.locator('#projectGrid .grid-note').count(), 0);

  // A click on a card opens it as a stored, clean project.
  await openCard(page, 'Older');
  const st = await projectState(page);
  assert.deepEqual([st.name, st.savedName, st.dirty, st.label], ['Older', 'Older', false, '']);
});

s.test('New canvas: sizes are cleaned and clamped, backgrounds give their layers, small canvases take the Dot pen', async (page) => {
  const cases = [
    { w: 'abc', h: '10000', bg: '#ffffff', size: [16, 8000], layers: ['Background', 'Layer 1'] },
    { w: '100.9', h: '300', bg: 'transparent', size: [100, 300], layers: ['Layer 1'] },
    { w: '64', h: '64', bg: '#1d1f24', size: [64, 64], layers: ['Background', 'Layer 1'], tool: 'dot' },
  ];
  for (const c of cases) {
    if (await projectState(page).then((d) => d.studio)) {
      // the brush again for the next canvas, and back to the gallery
      await chooseTool(page, 'brush');
      await leaveStudio(page);
    }
    await newCanvas(page, { name: '  Fresh  ', w: c.w, h: c.h, bg: c.bg });
    const got = await readState(page, (o) => {
      const d = o.state.state.doc;
      const bg = o.documentOps.cv(d.layers[0]).getContext('2d').getImageData(0, 0, 1, 1).data;
      return { size: [d.width, d.height], layers: d.layers.map((l) => l.name), active: d.active, tool: o.state.state.tool, name: d.name, bg: Array.from(bg) };
    });
    assert.deepEqual(got.size, c.size, JSON.stringify(c));
    assert.deepEqual(got.layers, c.layers);
    assert.equal(got.active, c.layers.length - 1, 'the top layer is active');
    assert.equal(got.name, 'Fresh');
    assert.equal(got.tool, c.tool ?? 'brush');
    if (c.bg === '#1d1f24') assert.deepEqual(got.bg, [0x1d, 0x1f, 0x24, 255]);
    const st = await projectState(page);
    assert.deepEqual([st.dirty, st.label, st.savedName], [true, '• not saved yet', null]);
  }
  // The presets fill Width and Height; the dialog keeps its fields; Cancel makes nothing.
  await leaveStudio(page);
  await page.click('#newBtn');
  const presets = await page.$$eval('#presets button', (bs) => bs.map((b) => b.textContent));
  assert.deepEqual(presets, ['Screen 1920×1080', 'Square 2048×2048', '4:3 2048×1536', 'A4 print 2480×3508',
    'Phone 1080×2340', 'Comic page 1988×3056', 'Icon 1024×1024', 'Pixel art 64×64']);
  assert.equal(await page.inputValue('#newName'), '  Fresh  ');
  await page.click('#presets button:has-text("A4 print")');
  assert.deepEqual([await page.inputValue('#newW'), await page.inputValue('#newH')], ['2480', '3508']);
  await page.click('#newCancel');
  assert.equal(await page.locator('#newDialog').evaluate((d) => d.open), false);
  assert.equal((await projectState(page)).studio, false);
});

s.test('first save under a name taken in another letter case asks; No writes nothing, Yes replaces it', async (page) => {
  clearProjects();
  writeProject('Cat', 32, 32);
  const before = fs.readFileSync(file('Cat'), 'utf8');
  await newCanvas(page, { name: 'cat' });
  const asked = [];
  page.once('dialog', (d) => { asked.push(d.message()); d.dismiss(); });
  await save(page);
  assert.deepEqual(asked, ['A project called “cat” already exists in your projects folder. Replace it?']);
  assert.deepEqual(storedNames(), ['Cat']);
  assert.equal(fs.readFileSync(file('Cat'), 'utf8'), before);
  let st = await projectState(page);
  assert.deepEqual([st.dirty, st.label, st.savedName], [true, '• not saved yet', null]);

  page.once('dialog', (d) => d.accept());
  await save(page);
  assert.deepEqual(storedNames(), ['cat'], 'the old project was replaced, not kept beside the new one');
  assert.equal(JSON.parse(fs.readFileSync(file('cat'), 'utf8')).width, 200);
  st = await projectState(page);
  assert.equal(st.dirty, false);
  assert.equal(st.savedName, 'cat');
  assert.match(st.label, /^Saved \d\d:\d\d/);
  assert.match(await waitToast(page, /^Saved to /), new RegExp('cat\\.brv$'));
});

s.test('a name with forbidden characters is stored cleaned, the field keeps it and the next save does not rename', async (page) => {
  clearProjects();
  const renames = [];
  page.on('request', (r) => { if (r.url().includes('/api/project/rename')) renames.push(r.postData()); });
  await newCanvas(page, { name: 'Cat/Dog?' });
  await save(page);
  assert.deepEqual(storedNames(), ['CatDog']);
  let st = await projectState(page);
  assert.deepEqual([st.field, st.name, st.savedName], ['Cat/Dog?', 'CatDog', 'CatDog']);
  await paintSomething(page);
  await save(page);
  assert.deepEqual(renames, []);
  assert.deepEqual(storedNames(), ['CatDog']);
  st = await projectState(page);
  assert.equal(st.dirty, false);
  const recent = await page.evaluate(() => JSON.parse(localStorage.getItem('ombrel.recent')));
  assert.deepEqual(recent, ['CatDog'], 'the recent list holds the name once');
});

s.test('renaming through the name field renames the stored project, then writes it; a taken name fails', async (page) => {
  clearProjects();
  writeProject('Alpha');
  writeProject('Gamma');
  await openCard(page, 'Alpha');
  await page.fill('#projName', 'Beta');
  await page.locator('#projName').press('Tab');
  let st = await projectState(page);
  assert.deepEqual([st.dirty, st.label], [true, '• unsaved']);
  await paintSomething(page, '#00ff00');
  await save(page);
  assert.deepEqual(storedNames(), ['Beta', 'Gamma']);
  const saved = JSON.parse(fs.readFileSync(file('Beta'), 'utf8'));
  assert.equal(saved.layers.length, 1);
  assert.ok(saved.layers[0].png.length > 100, 'the write after the rename stored the painted layer');

  await page.fill('#projName', 'Gamma');
  await page.locator('#projName').press('Tab');
  await save(page);
  assert.equal(await waitToast(page, /^Couldn't save: /), "Couldn't save: A project with that name already exists.");
  st = await projectState(page);
  assert.deepEqual([st.dirty, st.savedName], [true, 'Beta']);
  assert.deepEqual(storedNames(), ['Beta', 'Gamma']);
  // The gallery no longer shows the old name.
  await leaveStudio(page);
  await page.waitForSelector('.card[data-name="Beta"]');
  assert.equal(await page.locator('.card[data-name="Alpha"]').count(), 0);
  onlyRefusals(page);
}, { allowErrors: true });

s.test('Save as with today\'s date never doubles the date; Save as with a typed name leaves the old project', async (page) => {
  clearProjects();
  writeProject('Sketch 2024-01-05');
  await openCard(page, 'Sketch 2024-01-05');
  const today = new Date().toISOString().slice(0, 10);
  const saveAs = async (label) => {
    await menuPath(page, 'File', label);
    await page.waitForFunction(() => !window.__ombrel.state.state.saving);
  };
  await saveAs("Save as (with today's date)");
  assert.deepEqual(storedNames(), [`Sketch ${today}`, 'Sketch 2024-01-05'].sort());
  let st = await projectState(page);
  assert.deepEqual([st.field, st.savedName, st.dirty], [`Sketch ${today}`, `Sketch ${today}`, false]);
  // Saving as dated again gives the same name: the date is replaced, not added.
  const asked = [];
  page.once('dialog', (d) => { asked.push(d.message()); d.dismiss(); });
  const dated = fs.readFileSync(file(`Sketch ${today}`), 'utf8');
  await saveAs("Save as (with today's date)");
  assert.equal(asked.length, 1, 'the same dated name asks the replace question, answered No');
  assert.equal(storedNames().length, 2);
  assert.equal(fs.readFileSync(file(`Sketch ${today}`), 'utf8'), dated);

  const prompts = [];
  page.once('dialog', (d) => { prompts.push([d.message(), d.defaultValue()]); d.accept('Other'); });
  await saveAs('Save as…');
  assert.deepEqual(prompts, [['Save as (a new name)', 'Sketch copy']]);
  assert.ok(storedNames().includes('Other'));
  st = await projectState(page);
  assert.equal(st.savedName, 'Other');
  page.once('dialog', (d) => d.dismiss());
  await saveAs('Save as…');
  assert.equal(storedNames().length, 3, 'a cancelled prompt saves nothing');
  assert.equal((await projectState(page)).savedName, 'Other');
});

s.test('Download a copy is named after the cleaned name and changes nothing', async (page) => {
  await newCanvas(page, { name: 'a:b', w: '40', h: '30' });
  const download = page.waitForEvent('download');
  await menuPath(page, 'File', 'Download a copy (.brv)');
  const d = await download;
  assert.equal(d.suggestedFilename(), 'ab.brv');
  const text = (await downloadBytes(d)).toString('utf8');
  const data = JSON.parse(text);
  assert.deepEqual([data.width, data.height, data.layers.length], [40, 30, 2]);
  assert.equal(await waitToast(page, /^Downloaded/), 'Downloaded “ab.brv”');
  const st = await projectState(page);
  assert.deepEqual([st.dirty, st.savedName, st.label], [true, null, '• not saved yet']);
});

s.test('the Leave dialog: Escape stays, Enter in the name field saves under the typed name, Don\'t save leaves', async (page) => {
  clearProjects();
  await newCanvas(page, { name: 'Draft', w: '300', h: '100' });
  await page.click('#homeBtn');
  await page.waitForFunction(() => document.getElementById('leaveDialog').open);
  const view = await page.evaluate(() => ({
    msg: document.getElementById('leaveMsg').textContent,
    nameShown: !document.getElementById('leaveNameRow').hidden,
    name: document.getElementById('leaveName').value,
    thumb: [document.getElementById('leaveThumb').naturalWidth, document.getElementById('leaveThumb').naturalHeight],
  }));
  assert.equal(view.msg, 'This artwork has never been saved.');
  assert.equal(view.nameShown, true);
  assert.equal(view.name, 'Draft');
  assert.deepEqual(view.thumb, [240, 80]);
  await page.waitForFunction(() => document.activeElement?.id === 'leaveName');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.getElementById('leaveDialog').open);
  assert.equal((await projectState(page)).studio, true, 'Escape keeps the artist in the studio');
  assert.deepEqual(storedNames(), []);

  await page.click('#homeBtn');
  await page.waitForFunction(() => document.activeElement?.id === 'leaveName');
  await page.fill('#leaveName', 'Leafy');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => !document.getElementById('gallery').classList.contains('hidden'));
  assert.deepEqual(storedNames(), ['Leafy']);
  assert.equal(await readState(page, (o) => o.state.state.doc), null, 'the document was dropped');

  // A stored document: its name in the message, no name row, the focus on Save; Don't save leaves.
  await openCard(page, 'Leafy');
  await paintSomething(page);
  await page.click('#homeBtn');
  await page.waitForFunction(() => document.activeElement?.id === 'leaveSave');
  assert.equal(await page.locator('#leaveMsg').textContent(), '“Leafy” has changes that aren\'t saved yet.');
  assert.equal(await page.locator('#leaveNameRow').isVisible(), false);
  const beforeBytes = fs.readFileSync(file('Leafy'), 'utf8');
  await page.click('#leaveDiscard');
  await page.waitForFunction(() => !document.getElementById('gallery').classList.contains('hidden'));
  assert.equal(fs.readFileSync(file('Leafy'), 'utf8'), beforeBytes);
});

s.test('Open recent lists names newest first and reports a project that is gone', async (page) => {
  clearProjects();
  writeProject('One');
  writeProject('Gone');
  await openCard(page, 'One');
  await leaveStudio(page);
  await openCard(page, 'Gone');
  const recentShown = async () => {
    await menuPath(page, 'File', 'Open recent');
    await page.locator('.menu[data-level="1"]').waitFor();
    const labels = await page.$$eval('.menu[data-level="1"] .ml', (els) => els.map((e) => e.textContent));
    return labels;
  };
  assert.deepEqual(await recentShown(), ['Gone', 'One']);
  await page.keyboard.press('Escape');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.querySelector('.menu'));
  fs.rmSync(file('Gone'));
  await menuPath(page, 'File', 'Open recent', 'Gone');
  assert.equal(await waitToast(page, /^Couldn't open/), "Couldn't open: not found");
  assert.equal((await projectState(page)).name, 'Gone', 'the open document stays');

  // An empty list: the stored list is cleared behind the page, as no control empties it.
  await page.evaluate(() => localStorage.removeItem('ombrel.recent'));
  await recentShown();
  assert.equal(await page.locator('.menu[data-level="1"] .mi.disabled').textContent(), '(nothing yet)');
  onlyRefusals(page);
}, { allowErrors: true });

s.test('autosave backs up a stored dirty document and never touches a never-saved one or runs when off', async (page) => {
  clearProjects();
  const backups = () => (fs.existsSync(path.join(projects(), 'Backups')) ? fs.readdirSync(path.join(projects(), 'Backups')) : []);
  await newCanvas(page, { name: 'Loose' });
  assert.equal(await autosaveTick(page), null);
  assert.deepEqual(storedNames(), []);

  writeProject('Kept');
  await openCard(page, 'Kept');
  assert.equal(await autosaveTick(page), null, 'a clean document is not saved');
  await paintSomething(page);
  assert.equal(await autosaveTick(page), true);
  assert.equal(backups().length, 1);
  assert.match(backups()[0], /^Kept \d{12}\.brv$/);
  const st = await projectState(page);
  assert.equal(st.dirty, false);
  assert.match(st.label, /^Saved /);

  // Off in the Settings dialog: nothing happens on a tick.
  await paintSomething(page);
  const settings = async (on) => {
    await page.keyboard.press('Control+k');
    await page.waitForFunction(() => document.getElementById('settingsDialog').open);
    await page.setChecked('#setAutosave', on);
    await page.click('#setSave');
    await page.waitForFunction((on) => !document.getElementById('settingsDialog').open && window.__ombrel.state.settings.autosave === on, on);
  };
  await settings(false);
  assert.equal(await autosaveTick(page), null);
  // A tick during a stroke does nothing either: the brush is held down on the canvas.
  await settings(true);
  const at = await actualPixels(page);
  await chooseTool(page, 'brush');
  await page.mouse.move(at.x + 20, at.y + 20);
  await page.mouse.down();
  await page.mouse.move(at.x + 40, at.y + 30, { steps: 3 });
  await page.waitForFunction(() => window.__ombrel.state.state.busyStroke);
  assert.equal(await autosaveTick(page), null);
  await page.mouse.up();
  assert.equal(backups().length, 1);
});

s.test('the tab shows the latest save state, however quickly states follow each other', async (page) => {
  clearProjects();
  writeProject('Quick');
  await openCard(page, 'Quick');
  // Within one task, and across tasks before the tab has caught up.
  for (const [states, apart] of [[['• unsaved', 'Saving…'], false], [['Saving…', 'Saved 10:00', '• unsaved'], false], [['• unsaved', 'Saving…', 'Saved 10:01'], true]]) {
    await page.evaluate(async ({ states, apart }) => {
      for (const text of states) {
        window.__ombrel.documentOps.setSaveState(text);
        if (apart) await new Promise((r) => setTimeout(r, 0));
      }
    }, { states, apart });
    assert.equal(await saveLabel(page), states.at(-1), states.join(' → '));
  }
});

s.test('mend: a change made while a save is in flight keeps the document dirty', async (page) => {
  clearProjects();
  writeProject('Busy');
  await openCard(page, 'Busy');
  await paintSomething(page);
  let release;
  const held = new Promise((r) => { release = r; });
  await page.route('**/api/project?name=Busy', async (route) => {
    if (route.request().method() !== 'POST') return route.continue();
    await held;
    return route.continue();
  });
  const posts = [];
  page.on('request', (r) => { if (r.method() === 'POST' && r.url().includes('/api/project?name=Busy')) posts.push(r.url()); });
  await menuPath(page, 'File', 'Save');
  await page.waitForFunction(() => window.__ombrel.state.state.saving);
  // A second save and an autosave tick while one is in flight do nothing.
  await menuPath(page, 'File', 'Save');
  assert.equal(await autosaveTick(page), null);
  await paintSomething(page, '#0000ff');
  release();
  await page.waitForFunction(() => !window.__ombrel.state.state.saving);
  assert.equal(posts.length, 1, 'one save was sent');
  assert.match(await waitToast(page, /^Saved to /), /Busy\.brv$/);
  let st = await projectState(page);
  assert.deepEqual([st.dirty, st.label], [true, '• unsaved'], 'the change after serialising is not stored yet');
  await page.unroute('**/api/project?name=Busy');
  // The autosave and the leave question still see the change.
  assert.equal(await autosaveTick(page), true);
  st = await projectState(page);
  assert.equal(st.dirty, false);
});

s.test('mend: when the rename succeeds and the write fails, the next save does not rename again', async (page) => {
  clearProjects();
  writeProject('Red');
  await openCard(page, 'Red');
  await page.fill('#projName', 'Blue');
  await page.locator('#projName').press('Tab');
  await page.route('**/api/project?name=Blue', (route) => (route.request().method() === 'POST'
    ? route.fulfill({ status: 500, contentType: 'application/json', body: '{"error":"the disk is full"}' })
    : route.continue()));
  await save(page);
  assert.equal(await waitToast(page, /^Couldn't save/), "Couldn't save: the disk is full");
  assert.deepEqual(storedNames(), ['Blue']);
  let st = await projectState(page);
  assert.deepEqual([st.savedName, st.dirty], ['Blue', true]);
  await page.unroute('**/api/project?name=Blue');
  const renames = [];
  page.on('request', (r) => { if (r.url().includes('/api/project/rename')) renames.push(r.postData()); });
  await save(page);
  assert.deepEqual(renames, []);
  st = await projectState(page);
  assert.equal(st.dirty, false);
  assert.ok(JSON.parse(fs.readFileSync(file('Blue'), 'utf8')).layers.length === 1);
  onlyRefusals(page);
}, { allowErrors: true });

s.test('Open recent follows renames (gallery and name field) and drops trashed projects', async (page) => {
  clearProjects();
  for (const n of ['Moth', 'Ghost', 'Owl']) writeProject(n);
  for (const n of ['Owl', 'Ghost', 'Moth']) {
    await openCard(page, n);
    await page.click('#homeBtn');
  }
  const recent = () => page.evaluate(() => JSON.parse(localStorage.getItem('ombrel.recent')));
  assert.deepEqual(await recent(), ['Moth', 'Ghost', 'Owl']);
  // Gallery rename: the new name takes the old one's place.
  await page.click('.card[data-name="Moth"] .more');
  page.once('dialog', (d) => d.accept('  Butterfly  '));
  await page.click('.menu .mi:has-text("Rename…")');
  await page.waitForSelector('.card[data-name="Butterfly"]');
  assert.deepEqual(await recent(), ['Butterfly', 'Ghost', 'Owl']);
  // Move to trash: the name leaves the list.
  await page.click('.card[data-name="Ghost"] .more');
  page.once('dialog', (d) => d.accept());
  await page.click('.menu .mi:has-text("Move to trash")');
  await page.waitForFunction(() => !document.querySelector('.card[data-name="Ghost"]'));
  assert.deepEqual(await recent(), ['Butterfly', 'Owl']);
  // A save under a new typed name renames the stored project and its entry.
  await openCard(page, 'Owl');
  await page.fill('#projName', 'Heron');
  await page.click('#menubar [data-menu="File"]');
  await page.click('.menu .mi:has-text("Save"):not(:has-text("as"))');
  await page.waitForFunction(() => /^Saved /.test(document.getElementById('saveState').textContent));
  assert.deepEqual(await recent(), ['Heron', 'Butterfly']);
  // Every entry of Open recent opens.
  await menuPath(page, 'File', 'Open recent');
  await page.locator('.menu[data-level="1"]').waitFor();
  assert.deepEqual(await page.$$eval('.menu[data-level="1"] .ml', (els) => els.map((e) => e.textContent)), ['Heron', 'Butterfly']);
  await page.click('.menu[data-level="1"] .mi:has-text("Butterfly")');
  await page.waitForFunction(() => document.getElementById('projName').value === 'Butterfly');
  assert.deepEqual(storedNames(), ['Butterfly', 'Heron']);
});

s.test('the project menu: Open, Rename… and Move to trash; failures are told', async (page) => {
  clearProjects();
  writeProject('Ghost');
  writeProject('Moth');
  await showGallery(page);
  // Right-click opens the menu at the pointer instead of the system menu.
  const box = await page.locator('.card[data-name="Moth"] .tile').boundingBox();
  await page.mouse.click(box.x + 20, box.y + 20, { button: 'right' });
  assert.deepEqual(await page.$$eval('.menu .ml', (els) => els.map((e) => e.textContent)), ['Open', 'Rename…', 'Move to trash']);
  const menuBox = await page.locator('.menu').boundingBox();
  assert.ok(Math.abs(menuBox.x - (box.x + 20)) <= 1 && Math.abs(menuBox.y - (box.y + 20)) <= 1);
  page.once('dialog', (d) => { assert.equal(d.message(), 'New name'); assert.equal(d.defaultValue(), 'Moth'); d.accept('  Butterfly  '); });
  await page.click('.menu .mi:has-text("Rename…")');
  await page.waitForSelector('.card[data-name="Butterfly"]');
  assert.deepEqual(storedNames(), ['Butterfly', 'Ghost']);
  // A refused rename shows the host's message.
  await page.click('.card[data-name="Butterfly"] .more');
  page.once('dialog', (d) => d.accept('Ghost'));
  await page.click('.menu .mi:has-text("Rename…")');
  assert.equal(await waitToast(page, /exists/), 'A project with that name already exists.');

  // Move to trash: the question, then the file goes into .trash.
  await page.click('.card[data-name="Butterfly"] .more');
  const asked = [];
  page.once('dialog', (d) => { asked.push(d.message()); d.accept(); });
  await page.click('.menu .mi:has-text("Move to trash")');
  await page.waitForFunction(() => !document.querySelector('.card[data-name="Butterfly"]'));
  assert.deepEqual(asked, ['Move “Butterfly” to the trash? (It goes into the .trash folder inside your projects folder, so you can get it back.)']);
  assert.match(fs.readdirSync(path.join(projects(), '.trash'))[0], /^Butterfly-\d+\.brv$/);

  // Mend: a failed trash is told (the file vanished behind the gallery's back).
  fs.rmSync(file('Ghost'));
  await page.click('.card[data-name="Ghost"] .more');
  page.once('dialog', (d) => d.accept());
  await page.click('.menu .mi:has-text("Move to trash")');
  assert.match(await waitToast(page, /^Couldn't move/), /^Couldn't move “Ghost” to the trash: .+/);

  // Open from the menu.
  writeProject('Wasp');
  await showGallery(page);
  await page.click('.card[data-name="Wasp"] .more');
  await page.click('.menu .mi:has-text("Open")');
  await page.waitForFunction(() => document.getElementById('projName').value === 'Wasp');
  onlyRefusals(page);
}, { allowErrors: true });

s.test('Settings: autosave and undo steps are kept, the folder changes through the host, failures are told', async (page) => {
  clearProjects();
  await showGallery(page);
  await page.click('#gSettingsBtn');
  await page.waitForFunction(() => document.getElementById('settingsDialog').open);
  assert.equal(await page.inputValue('#setFolder'), projects());
  assert.equal(await page.isChecked('#setAutosave'), true);
  assert.equal(await page.inputValue('#setUndo'), '40');
  // Browse… has no window to show its chooser in here: the failure is told (mend).
  await page.click('#setBrowse');
  assert.match(await waitToast(page, /^Couldn't open the folder picker/), /There is no Ombrel window/);
  const other = path.join(s.host.dirs.base, 'elsewhere');
  await page.fill('#setFolder', '  ' + other + '  ');
  await page.uncheck('#setAutosave');
  await page.fill('#setUndo', '5');
  await page.click('#setSave');
  assert.equal(await waitToast(page, /^Settings saved/), 'Settings saved');
  await page.waitForFunction((f) => document.getElementById('folderPath').textContent === f, other);
  assert.deepEqual(await page.evaluate(() => [localStorage.getItem('ombrel.autosave'), localStorage.getItem('ombrel.undo')]), ['0', '10']);
  assert.equal(await readState(page, (o) => [o.state.prefs.undoMax, o.state.settings.autosave].join()), '10,false');

  // A folder the host cannot make: the message, the old folder stays; the other settings are kept anyway.
  const blocker = path.join(s.host.dirs.base, 'a-file');
  fs.writeFileSync(blocker, 'x');
  await page.click('#gSettingsBtn');
  await page.waitForFunction(() => document.getElementById('settingsDialog').open);
  await page.fill('#setFolder', path.join(blocker, 'inside'));
  await page.fill('#setUndo', '');
  await page.check('#setAutosave');
  await page.click('#setSave');
  assert.match(await waitToast(page, /^Couldn't use that folder/), /^Couldn't use that folder: .+/);
  assert.equal(await page.locator('#folderPath').textContent(), other);
  assert.deepEqual(await page.evaluate(() => [localStorage.getItem('ombrel.autosave'), localStorage.getItem('ombrel.undo')]), ['1', '40']);

  // Escape changes nothing.
  await page.click('#gSettingsBtn');
  await page.waitForFunction(() => document.getElementById('settingsDialog').open);
  await page.fill('#setUndo', '150');
  await page.keyboard.press('Escape');
  assert.equal(await page.evaluate(() => localStorage.getItem('ombrel.undo')), '40');

  // Change… fails the same way here; Show in Explorer's failure is told too (mend).
  await page.click('#changeFolderBtn');
  assert.match(await waitToast(page, /^Couldn't open the folder picker/), /There is no Ombrel window/);
  await page.route('**/api/open-folder', (r) => r.fulfill({ status: 500, contentType: 'application/json', body: '{"error":"no file manager"}' }));
  await page.click('#openFolderBtn');
  assert.equal(await waitToast(page, /^Couldn't show/), "Couldn't show the folder: no file manager");
  await page.unroute('**/api/open-folder');

  // Back to the projects folder for the tests that follow (the host's own setting, outside this page).
  const back = await s.host.api('/api/settings', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ projectsFolder: projects() }) });
  assert.equal(back.status, 200);
  onlyRefusals(page);
}, { allowErrors: true });

s.test('Open file…: a picture becomes a new document of its size, a .brv opens unsaved, bad files are told', async (page) => {
  clearProjects();
  await showGallery(page);
  const png = await page.evaluate(() => {
    const c = document.createElement('canvas');
    c.width = 37; c.height = 21;
    const ctx = c.getContext('2d');
    ctx.fillStyle = '#ff0000';
    ctx.fillRect(0, 0, 37, 21);
    return c.toDataURL('image/png').split(',')[1];
  });
  // Picks a file in the chooser of the gallery's Open file… or, in the studio,
  // of File ▸ Open… (not keeping the open document if asked), and waits until
  // the document named `opened` is showing or a toast matching `told` shows.
  const pick = async (name, mimeType, buffer, { opened = null, told = null }) => {
    const chooser = page.waitForEvent('filechooser');
    if ((await projectState(page)).studio) await menuPath(page, 'File', 'Open…');
    else await page.click('#gOpenFileBtn');
    const fc = await chooser;
    await fc.setFiles({ name, mimeType, buffer });
    const outcome = () => page.waitForFunction(({ opened, told }) => {
      if (document.getElementById('leaveDialog').open) return 'leave';
      const t = document.getElementById('toast');
      if (told && t.classList.contains('show') && new RegExp(told).test(t.textContent)) return 'told';
      return opened !== null && document.getElementById('projName').value === opened
        && !document.getElementById('studio').classList.contains('hidden') && 'opened';
    }, { opened, told: told?.source ?? null });
    if (await (await outcome()).jsonValue() === 'leave') {
      await page.click('#leaveDiscard');
      await outcome();
    }
  };
  await pick('red square.png', 'image/png', Buffer.from(png, 'base64'), { opened: 'red square' });
  await page.waitForFunction(() => document.getElementById('projName').value === 'red square');
  const pic = await readState(page, (o) => {
    const d = o.state.state.doc;
    return { w: d.width, h: d.height, layers: d.layers.map((l) => l.name), px: Array.from(o.documentOps.cv(d.layers[0]).getContext('2d').getImageData(36, 20, 1, 1).data) };
  });
  assert.deepEqual(pic, { w: 37, h: 21, layers: ['red square'], px: [255, 0, 0, 255] });
  let st = await projectState(page);
  assert.deepEqual([st.dirty, st.label, st.savedName], [true, '• not saved yet', null]);

  // A broken picture: the message, and the open document stays.
  await pick('x.png', 'image/png', Buffer.from('not a picture'), { told: /^Couldn't open that file: / });
  assert.match(await waitToast(page, /^Couldn't open that file/), /^Couldn't open that file: .+/);
  assert.equal((await projectState(page)).name, 'red square');

  // A .brv file from elsewhere opens as an unsaved document under its file name (after the leave question).
  const brv = JSON.stringify({ thumb: '', app: 'Ombrel', format: 'brv', version: 1, width: 50, height: 40, active: 0, layers: [] });
  await pick('Picked.BRV', 'application/octet-stream', Buffer.from(brv), { opened: 'Picked' });
  await page.waitForFunction(() => document.getElementById('projName').value === 'Picked');
  st = await projectState(page);
  assert.deepEqual([st.name, st.savedName, st.dirty, st.label], ['Picked', null, true, '• not saved yet']);
  await pick('bad.brv', 'application/octet-stream', Buffer.from('{"width":0}'), { told: /That isn't an Ombrel project/ });
  assert.equal(await waitToast(page, /^Couldn't open that file/), "Couldn't open that file: That isn't an Ombrel project");
  assert.equal((await projectState(page)).name, 'Picked');
  onlyRefusals(page);
}, { allowErrors: true });

// The studio at the window sizes people have: every layer row, tool button
// and menu title can be clicked at its centre, the layer and brush lists
// keep room for three rows, a narrow window keeps every menu and readable
// drop-downs; the icons need no emoji font; dialogs show only the buttons
// they mean. (`make shots` shows the studio at these sizes.)
import assert from 'node:assert/strict';
import { e2eSuite } from './helpers.js';
import { newDoc, nextFrames } from './harness.js';

const s = e2eSuite();
const SIZES = [[1366, 720], [1536, 800], [1920, 1080]];

// Adds a layer with the Layer panel's ＋ button.
function addLayer(page) {
  return page.click('#layerPanel .pfoot button[title="New layer (Ctrl+Shift+N)"]');
}

// A document with three layers (Background, Layer 1, Layer 3).
async function threeLayers(page) {
  await newDoc(page, { name: 'Sizes', width: 640, height: 400 });
  await addLayer(page);
  await nextFrames(page, 3);
}

// Which of the elements matching selector are not hit at their centre: each
// is scrolled into view inside its own column first, as the artist would
// scroll it. Returns the failures as text.
function missedAtCentre(page, selector, { scroll = true } = {}) {
  return page.evaluate(({ selector, scroll }) => {
    const missed = [];
    for (const el of document.querySelectorAll(selector)) {
      if (scroll) el.scrollIntoView({ block: 'nearest', inline: 'nearest' });
      const r = el.getBoundingClientRect();
      const x = r.left + r.width / 2;
      const y = r.top + r.height / 2;
      const hit = document.elementFromPoint(x, y);
      if (r.width < 1 || r.height < 1 || !hit || !el.contains(hit)) {
        missed.push(`${el.title || el.textContent.trim() || el.className} at ${Math.round(x)},${Math.round(y)} hits ${hit ? hit.tagName + '.' + hit.className : 'nothing'}`);
      }
    }
    return missed;
  }, { selector, scroll });
}

for (const [width, height] of SIZES) {
  s.test(`at ${width} x ${height} every layer row, tool button and menu title is hit at its centre`, async (page) => {
    await threeLayers(page);
    // Layer rows and menu titles must be there without any scrolling.
    assert.deepEqual(await missedAtCentre(page, '#layerList .layer-row', { scroll: false }), []);
    assert.deepEqual(await missedAtCentre(page, '#menubar > button', { scroll: false }), []);
    assert.deepEqual(await missedAtCentre(page, '#tools > button'), []);
    assert.equal(await page.locator('#tools > button').count(), 19);
    // The lists themselves keep room for three rows.
    const rooms = await page.evaluate(() => {
      const rowH = (sel) => document.querySelector(sel).getBoundingClientRect().height;
      return {
        layer: document.getElementById('layerList').clientHeight / rowH('#layerList .layer-row'),
        brush: document.getElementById('brushList').clientHeight / rowH('#brushList .brush-row'),
      };
    });
    assert.ok(rooms.layer >= 3, `layer list holds ${rooms.layer.toFixed(2)} rows`);
    assert.ok(rooms.brush >= 3, `brush list holds ${rooms.brush.toFixed(2)} rows`);
    // A click on the first row's place makes it active (it is not a foot button underneath).
    await page.click('#layerList .layer-row[data-i="2"]');
    assert.equal(await page.evaluate(() => window.__ombrel.state.state.doc.active), 2);
  }, { pageOptions: { viewport: { width, height } } });
}

s.test('with many layers the list scrolls inside its panel and every row can be reached', async (page) => {
  await threeLayers(page);
  for (let i = 0; i < 9; i += 1) await addLayer(page);
  const box = await page.evaluate(() => {
    const list = document.getElementById('layerList');
    const foot = document.querySelector('#layerPanel .pfoot').getBoundingClientRect();
    return { scrolls: list.scrollHeight > list.clientHeight, listBottom: list.getBoundingClientRect().bottom, footTop: foot.top };
  });
  assert.ok(box.scrolls, 'twelve rows scroll inside the list');
  assert.ok(box.listBottom <= box.footTop + 0.5, 'the list ends above the foot buttons');
  assert.deepEqual(await missedAtCentre(page, '#layerList .layer-row'), []);
}, { pageOptions: { viewport: { width: 1366, height: 720 } } });

s.test('at 900 px wide every menu stays reachable and the toolbar drop-downs keep their labels', async (page) => {
  await threeLayers(page);
  assert.deepEqual(await missedAtCentre(page, '#menubar > button', { scroll: false }), []);
  await page.click('#menubar [data-menu="Help"]');
  assert.equal(await page.locator('.menu .mi:has-text("About Ombrel")').count(), 1);
  await page.keyboard.press('Escape');
  const labels = await page.evaluate(() => [...document.querySelectorAll('#toolbar .gsel')]
    .filter((b) => b.offsetParent !== null)
    .map((b) => {
      const l = b.querySelector('.gsel-label');
      return { text: l.textContent, cut: l.scrollWidth > l.clientWidth + 0.5 || l.clientWidth < 8 };
    }));
  assert.ok(labels.length >= 2, 'the symmetry type and stabilizer drop-downs show');
  assert.deepEqual(labels.filter((l) => l.cut), [], 'no drop-down label is cut');
}, { pageOptions: { viewport: { width: 900, height: 720 } } });

// Characters an emoji or symbol font would have to draw: pictographs,
// technical and miscellaneous symbols, dingbats, geometric shapes, the
// supplemental arrows, full-width signs and the emoji variation selector.
const FONT_DEPENDENT = /[\p{Extended_Pictographic}\u2300-\u23FF\u25A0-\u27BF\u27F0-\u27FF\u2900-\u29FF\u2B00-\u2BFF\uFE0F\uFF01-\uFF5E]/u;

s.test('no text of the controls needs an emoji font: every icon is inline SVG', async (page) => {
  await threeLayers(page);
  await page.click('#layerList .layer-row[data-i="1"]');
  await page.check('#layerLock');
  await page.click('#layerList .layer-row[data-i="1"] .layer-eye');
  await page.click('#layerList .layer-row[data-i="0"]');
  const scan = (root) => page.evaluate(({ root, src }) => {
    const re = new RegExp(src, 'u');
    const found = [];
    for (const r of document.querySelectorAll(root)) {
      const walk = document.createTreeWalker(r, NodeFilter.SHOW_TEXT);
      for (let n = walk.nextNode(); n; n = walk.nextNode()) {
        if (n.parentElement.closest('#statusbar, #claudeLog, #toast, script, style')) continue;
        if (re.test(n.nodeValue)) found.push(`${n.parentElement.className || n.parentElement.id}: ${n.nodeValue.trim()}`);
      }
    }
    return found;
  }, { root, src: FONT_DEPENDENT.source });
  assert.deepEqual(await scan('#studio'), []);
  // Icon buttons are not empty: each draws its SVG.
  const empty = await page.evaluate(() => [...document.querySelectorAll('#studio .pclose, #layerPanel .pfoot button, #brushPanel .pfoot button, .layer-eye, .layer-gear, .nav-buttons button, #undoBtn, #redoBtn, #themeBtn, #claudeBtn')]
    .filter((b) => !b.querySelector('svg') && !b.textContent.trim()).map((b) => b.title || b.id));
  assert.deepEqual(empty, []);
  assert.equal(await page.locator('#layerList .layer-row[data-i="1"] .layer-info svg').count(), 1, 'a locked layer shows the lock icon');
  // Menus with checks and submenus, the gel drop-down with its check, the gallery.
  await page.click('#menubar [data-menu="Layer"]');
  assert.deepEqual(await scan('.menu'), []);
  await page.keyboard.press('Escape');
  await page.click('#blendSelect + .gsel');
  assert.deepEqual(await scan('.gsel-pop'), []);
  assert.equal(await page.locator('.gsel-pop .mc svg').count(), 1);
  await page.keyboard.press('Escape');
  await page.click('#homeBtn');
  await page.click('#leaveDiscard');
  await page.waitForSelector('#projectGrid .card.new');
  assert.deepEqual(await scan('#gallery'), []);
});

s.test('hidden wins over every display rule; the Leave dialog is 420 px wide', async (page) => {
  const shown = await page.evaluate(() => {
    const out = {};
    for (const sel of ['.btn', '.icon-btn', '.gsel', '.layer-row', '.menubar', '.pfoot', '#fdPreviewWrap', 'dialog.win']) {
      const el = document.createElement(sel === 'dialog.win' ? 'div' : 'div');
      if (sel.startsWith('#')) el.id = sel.slice(1); else el.className = sel.replace(/^[a-z]+\./, '').replace(/^\./, '');
      el.hidden = true;
      document.body.append(el);
      out[sel] = getComputedStyle(el).display;
      el.remove();
    }
    return out;
  });
  for (const [sel, display] of Object.entries(shown)) assert.equal(display, 'none', `${sel} with hidden`);
  await threeLayers(page);
  await page.click('#homeBtn');
  await page.waitForSelector('#leaveDialog[open]');
  assert.equal((await page.locator('#leaveDialog').boundingBox()).width, 420);
  await page.keyboard.press('Escape');
});

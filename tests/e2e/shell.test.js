// The page shell in a real browser against the real host: boot, theme, gel
// drop-downs, menus, the form dialog, dialog dragging and the toast.

import assert from 'node:assert/strict';
import { e2eSuite, screenPixel, pen, canvasPixels, pixelAt, testURL, bootWithPausedClock } from './helpers.js';
import { nextFrames } from './harness.js';

// The page loads its modules one by one: the tests try its widgets through its own modules.
const s = e2eSuite({ page: { modules: true } });

const SKELETON_IDS = [
  'gallery', 'gThemeBtn', 'gSettingsBtn', 'gOpenFileBtn', 'newBtn', 'folderPath', 'changeFolderBtn',
  'openFolderBtn', 'projectGrid', 'studio', 'homeBtn', 'menubar', 'themeBtn', 'claudeBtn', 'toolbar',
  'tools', 'leftCol', 'rightCol', 'claudeDrawer', 'projName', 'saveState', 'viewport', 'stage', 'view',
  'overlay', 'statusbar', 'stSize', 'stZoom', 'stPos', 'stHint', 'stMode', 'newDialog', 'settingsDialog',
  'leaveDialog', 'exportDialog', 'formDialog', 'fdTitle', 'fdBody', 'fdPreviewWrap', 'fdPreview',
  'fdCancel', 'fdOk', 'fileInput', 'toast',
];

// Runs fn inside the page with the shell's modules loaded (the same instances the page uses).
// The widgets are tried with forms, menus and messages of the test's own making, which no control opens.
function inPage(page, fn, arg) {
  return page.evaluate(async ({ src, arg }) => {
    const mods = {
      gsel: await import('/js/ui/gel-select.js'),
      menu: await import('/js/ui/menu.js'),
      form: await import('/js/ui/form-dialog.js'),
      dialogs: await import('/js/ui/dialogs.js'),
      theme: await import('/js/ui/theme.js'),
      toast: await import('/js/core/toast.js'),
    };
    // eslint-disable-next-line no-new-func
    return new Function('mods', 'arg', `return (${src})(mods, arg);`)(mods, arg);
  }, { src: fn.toString(), arg });
}

// The centre of an element's box, in window pixels.
async function centre(page, selector) {
  const b = await page.locator(selector).boundingBox();
  assert.ok(b, `${selector} is not showing`);
  return [b.x + b.width / 2, b.y + b.height / 2];
}

s.test('the page boots clean with the whole skeleton', async (page) => {
  assert.equal(await page.title(), 'Ombrel');
  const missing = await page.evaluate((ids) => ids.filter((id) => !document.getElementById(id)), SKELETON_IDS);
  assert.deepEqual(missing, []);
  assert.equal(await page.locator('#gallery').isVisible(), true);
  assert.equal(await page.locator('#studio').isVisible(), false);
  assert.equal(await page.evaluate(() => document.body.classList.contains('gel')), true);
  // Seven panels, in order, with their ids.
  const panels = await page.$$eval('[data-panel]', (els) => els.map((e) => e.dataset.panel));
  assert.deepEqual(panels, ['color', 'brushControl', 'brushPreview', 'brush', 'brushSize', 'layer', 'navigator']);
  // The icon and the style sheet come from the host with their types.
  const icon = await page.request.get(s.host.base + 'icon.svg');
  assert.equal(icon.status(), 200);
  assert.match(icon.headers()['content-type'], /svg/);
  const iconLoaded = await page.$eval('.app-icon', (img) => img.complete && img.naturalWidth > 0);
  assert.equal(iconLoaded, true);
});

s.test('the test handle exists only in a page the tests opened, and it is read-only', async (page) => {
  assert.equal(await page.evaluate(() => typeof window.__ombrel), 'object');
  assert.equal(await page.evaluate(() => { try { window.__ombrel = 1; } catch { /* strict */ } return typeof window.__ombrel; }), 'object');
  // The page the artist gets: same host, no test parameter.
  const booted = page.waitForEvent('console', (m) => m.text() === 'ombrel: booted');
  await page.goto(s.host.url);
  await booted;
  assert.equal(await page.evaluate(() => '__ombrel' in window), false);
});

s.test('the system dark preference applies until the artist chooses, and the choice survives a reload', async (page) => {
  await page.goto('about:blank');
  await page.emulateMedia({ colorScheme: 'dark' });
  const booted = page.waitForEvent('console', (m) => m.text() === 'ombrel: booted');
  await page.goto(testURL(s.host.url));
  await booted;
  const mode = () => page.evaluate(() => document.body.dataset.mode);
  assert.equal(await mode(), 'dark');
  assert.equal(await page.evaluate(() => localStorage.getItem('ombrel.theme')), null);
  const bg = () => page.evaluate(() => getComputedStyle(document.body).backgroundColor);
  assert.equal(await bg(), 'rgb(26, 30, 38)');

  await page.click('#gThemeBtn');
  assert.equal(await mode(), 'light');
  assert.equal(await page.evaluate(() => localStorage.getItem('ombrel.theme')), 'light');
  assert.equal(await bg(), 'rgb(214, 221, 231)');

  await page.reload();
  await page.waitForFunction(() => document.body.dataset.mode);
  assert.equal(await mode(), 'light', 'the stored choice wins over the system setting');

  // The studio's button switches too.
  await page.evaluate(() => {
    document.getElementById('gallery').classList.add('hidden');
    document.getElementById('studio').classList.remove('hidden');
  });
  await page.click('#themeBtn');
  assert.equal(await mode(), 'dark');
  assert.equal(await page.evaluate(() => localStorage.getItem('ombrel.theme')), 'dark');
  assert.equal(await page.getAttribute('#themeBtn', 'title'), 'Light / dark');
});

s.test('a gel drop-down follows code that changes its select', async (page) => {
  await page.evaluate(() => {
    const sel = document.createElement('select');
    sel.id = 'probeSelect';
    sel.className = 'field tiny-select';
    sel.style.width = '150px';
    sel.innerHTML = '<option value="normal">Normal</option><option value="multiply">Multiply</option>';
    document.getElementById('gallery').append(sel);
  });
  // Added later, it gets its button at once.
  const btn = page.locator('#probeSelect + .gsel');
  await btn.waitFor();
  const label = () => btn.locator('.gsel-label').textContent();
  assert.equal(await label(), 'Normal');
  assert.equal(await page.isVisible('#probeSelect'), false, 'the select itself is hidden');
  assert.deepEqual(await btn.evaluate((b) => [b.className, b.style.width]), ['gsel tiny-select', '150px']);

  await page.evaluate(() => { document.getElementById('probeSelect').value = 'multiply'; });
  assert.equal(await label(), 'Multiply', 'setting the value (no event) updates the label at once');
  await page.evaluate(() => { document.getElementById('probeSelect').selectedIndex = 0; });
  assert.equal(await label(), 'Normal');

  const steps = [
    ['new option chosen', () => {
      const s = document.getElementById('probeSelect');
      s.append(new Option('Screen', 'screen', true, true));
    }, async () => assert.equal(await label(), 'Screen')],
    ['option text changed', () => {
      document.getElementById('probeSelect').options[2].text = 'Screen!';
    }, async () => assert.equal(await label(), 'Screen!')],
    ['disabled', () => { document.getElementById('probeSelect').disabled = true; },
      async () => assert.equal(await btn.isDisabled(), true)],
    ['enabled again with a tooltip', () => {
      const s = document.getElementById('probeSelect');
      s.disabled = false;
      s.title = 'Blending';
    }, async () => {
      assert.equal(await btn.isDisabled(), false);
      assert.equal(await btn.getAttribute('title'), 'Blending');
    }],
    ['hidden', () => { document.getElementById('probeSelect').hidden = true; },
      async () => assert.equal(await btn.isVisible(), false)],
    ['shown', () => { document.getElementById('probeSelect').hidden = false; },
      async () => assert.equal(await btn.isVisible(), true)],
    ['class hidden', () => { document.getElementById('probeSelect').classList.add('hidden'); },
      async () => assert.equal(await btn.isVisible(), false)],
  ];
  for (const [what, change, check] of steps) {
    await page.evaluate(change);
    await page.evaluate(() => new Promise((r) => setTimeout(r, 0)));   // observers run
    await check().catch((e) => { e.message = `${what}: ${e.message}`; throw e; });
  }
  // Taking the select out of the page takes its button too.
  await btn.evaluate((b) => { b.dataset.probe = '1'; });
  await page.evaluate(() => document.getElementById('probeSelect').remove());
  await page.waitForFunction(() => !document.querySelector('.gsel[data-probe]'));
});

s.test('a gel drop-down opens above an open dialog, picks, and works with the keyboard', async (page) => {
  await inPage(page, ({ form }) => {
    globalThis.picked = [];
    form.openForm({
      title: 'Blending',
      fields: [{ id: 'mode', type: 'select', label: 'Mode', value: 'b',
        options: [['a', 'Alpha'], ['b', 'Beta'], ['c', 'Gamma'], ['d', 'Delta']] }],
      ok: () => {},
    });
    document.getElementById('f_mode').addEventListener('change', (e) => globalThis.picked.push(e.target.value));
  });
  const btn = '#f_mode + .gsel';
  await page.click(btn);
  const pop = page.locator('.gsel-pop');
  await pop.waitFor();
  assert.equal(await pop.evaluate((p) => p.matches(':popover-open') && !!p.closest('dialog[open]')), true);
  const entries = pop.locator('.mi');
  assert.deepEqual(await entries.allTextContents(), ['Alpha', 'Beta', 'Gamma', 'Delta']);
  assert.deepEqual(await entries.evaluateAll((els) => els.map((e) => !!e.querySelector('.mc svg'))), [false, true, false, false], 'the chosen entry is checked');
  // The entry is really on top: the dialog does not cover it.
  const [gx, gy] = await centre(page, '.gsel-pop .mi >> nth=2');
  assert.equal(await page.evaluate(([x, y]) => document.elementFromPoint(x, y).closest('.mi')?.textContent, [gx, gy]), 'Gamma');
  await page.mouse.click(gx, gy);
  assert.equal(await pop.count(), 0);
  assert.equal(await page.inputValue('#f_mode'), 'c');
  assert.equal(await page.locator(btn).locator('.gsel-label').textContent(), 'Gamma');
  assert.deepEqual(await page.evaluate(() => globalThis.picked), ['c']);
  assert.equal(await page.evaluate((b) => document.activeElement === document.querySelector(b), btn), true);

  // Closed: the arrows choose at once, never beyond the ends.
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  assert.equal(await page.inputValue('#f_mode'), 'd');
  await page.keyboard.press('ArrowUp');
  assert.equal(await page.inputValue('#f_mode'), 'c');
  assert.deepEqual(await page.evaluate(() => globalThis.picked), ['c', 'd', 'c']);

  // Open: the mark moves, Enter chooses it.
  await page.keyboard.press('Enter');
  await pop.waitFor();
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('ArrowUp');   // clamped at the first entry
  assert.equal(await pop.locator('.mi.kbd').textContent(), 'Alpha');
  await page.keyboard.press('Enter');
  assert.equal(await pop.count(), 0);
  assert.equal(await page.inputValue('#f_mode'), 'a');

  // Space opens and chooses too, and its key-up does not reopen the pop-up.
  await page.keyboard.press(' ');
  await pop.waitFor();
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press(' ');
  assert.equal(await page.inputValue('#f_mode'), 'b');
  await nextFrames(page, 2);
  assert.equal(await pop.count(), 0);

  // Escape closes the pop-up only; the dialog stays open.
  await page.click(btn);
  await pop.waitFor();
  await page.keyboard.press('Escape');
  assert.equal(await pop.count(), 0);
  assert.equal(await page.evaluate(() => document.getElementById('formDialog').open), true);

  // Closing the dialog closes an open pop-up.
  await page.click(btn);
  await pop.waitFor();
  await page.evaluate(() => document.getElementById('formDialog').close('cancel'));
  await page.waitForFunction(() => !document.querySelector('.gsel-pop'));
});

s.test('a gel pop-up near the bottom opens above its button, and a press outside closes it', async (page) => {
  await page.evaluate(() => {
    const place = (id, css) => {
      const sel = document.createElement('select');
      sel.id = id;
      sel.style.cssText = 'position: fixed; ' + css;
      for (let i = 0; i < 8; i++) sel.append(new Option('Choice ' + i, String(i)));
      document.body.append(sel);
    };
    place('low', 'left: 300px; bottom: 10px;');
    place('high', 'left: 1330px; top: 100px;');
  });
  await page.locator('#low + .gsel').waitFor();
  await page.click('#low + .gsel');
  const low = await page.locator('#low + .gsel').boundingBox();
  const popLow = await page.locator('.gsel-pop').boundingBox();
  assert.ok(popLow.y + popLow.height <= low.y - 3, 'opens above the button');
  assert.ok(popLow.width >= Math.max(low.width, 120) - 0.5);

  await page.mouse.click(700, 300);   // outside
  assert.equal(await page.locator('.gsel-pop').count(), 0);

  await page.click('#high + .gsel');
  const high = await page.locator('#high + .gsel').boundingBox();
  const popHigh = await page.locator('.gsel-pop').boundingBox();
  assert.ok(Math.abs(popHigh.y - (high.y + high.height + 4)) < 1.5, 'opens 4 px below the button');
  assert.ok(popHigh.x + popHigh.width <= 1400 - 6 + 0.5, 'ends 6 px before the right edge');
  await page.setViewportSize({ width: 1300, height: 860 });
  await page.waitForFunction(() => !document.querySelector('.gsel-pop'));
});

s.test('menus: submenu on hover, kept inside the window, disabled entries do nothing', async (page) => {
  await inPage(page, ({ menu }) => {
    globalThis.ran = [];
    let flag = false;
    const entries = [
      { label: 'Plain', key: 'Ctrl+P', action: () => globalThis.ran.push('plain') },
      { label: () => (flag ? 'Flag on' : 'Flag off'), check: () => flag, action: () => { flag = !flag; } },
      { label: 'Nope', disabled: true, action: () => globalThis.ran.push('nope') },
      '-',
      { label: 'More', sub: () => [
        { label: 'Deep one', action: () => globalThis.ran.push('deep') },
        { label: 'Deep two with a rather long label to make it wide', action: () => {} },
      ] },
    ];
    globalThis.openTest = (x, y) => menu.showMenu(entries, x, y);
  });
  await page.evaluate(() => globalThis.openTest(1390, 840));
  const m0 = page.locator('.menu[data-level="0"]');
  const box0 = await m0.boundingBox();
  assert.ok(box0.x >= 4 && box0.x + box0.width <= 1400 - 4 + 0.5, 'inside horizontally');
  assert.ok(box0.y >= 4 && box0.y + box0.height <= 860 - 4 + 0.5, 'inside vertically');
  assert.equal(await m0.locator('.mi').nth(0).locator('.mk').textContent(), 'Ctrl+P');
  assert.equal(await m0.locator('.sep').count(), 1);

  // The disabled entry does nothing and leaves the menu open.
  await m0.locator('.mi', { hasText: 'Nope' }).click();
  assert.deepEqual(await page.evaluate(() => globalThis.ran), []);
  assert.equal(await m0.count(), 1);

  // Hovering the submenu entry opens its submenu, also inside the window
  // (here it has to cover its own entry, so the mouse is moved by hand).
  const [mx, my] = await centre(page, '.menu[data-level="0"] .mi:has-text("More")');
  await page.mouse.move(mx, my);
  const m1 = page.locator('.menu[data-level="1"]');
  await m1.waitFor();
  assert.equal(await m0.locator('.mi.open').textContent(), 'More');
  assert.equal(await m0.locator('.mi.open .ms svg').count(), 1, 'an entry with a submenu shows its arrow');
  const box1 = await m1.boundingBox();
  assert.ok(box1.x >= 4 && box1.x + box1.width <= 1400 - 4 + 0.5);
  assert.ok(box1.y + box1.height <= 860 - 4 + 0.5);
  await m1.locator('.mi', { hasText: 'Deep one' }).click();
  assert.deepEqual(await page.evaluate(() => globalThis.ran), ['deep']);
  assert.equal(await page.locator('.menu').count(), 0, 'choosing closes every menu');

  // Functions are evaluated at each opening.
  await page.evaluate(() => globalThis.openTest(100, 100));
  await page.locator('.menu .mi', { hasText: 'Flag off' }).click();
  await page.evaluate(() => globalThis.openTest(100, 100));
  assert.equal(await page.locator('.menu .mi').nth(1).textContent(), 'Flag on');
  assert.equal(await page.locator('.menu .mi').nth(1).locator('.mc svg').count(), 1, 'a checked entry shows its check mark');

  // A submenu opens 2 px right of its entry and 4 px above it when there is room.
  await page.locator('.menu .mi', { hasText: 'More' }).hover();
  const entry = await page.locator('.menu[data-level="0"] .mi', { hasText: 'More' }).boundingBox();
  const sub = await page.locator('.menu[data-level="1"]').boundingBox();
  assert.ok(Math.abs(sub.x - (entry.x + entry.width + 2)) < 1);
  assert.ok(Math.abs(sub.y - (entry.y - 4)) < 1);
  // Moving onto another entry closes the submenu and its open mark.
  await page.locator('.menu[data-level="0"] .mi', { hasText: 'Plain' }).hover();
  assert.equal(await page.locator('.menu[data-level="1"]').count(), 0);
  assert.equal(await page.locator('.menu .mi.open').count(), 0);

  // A press outside closes the menus and still reaches what it pressed.
  await page.evaluate(() => {
    globalThis.clicked = 0;
    document.getElementById('gSettingsBtn').addEventListener('click', () => { globalThis.clicked += 1; });
  });
  await page.click('#gSettingsBtn');
  assert.equal(await page.locator('.menu').count(), 0);
  assert.equal(await page.evaluate(() => globalThis.clicked), 1);
});

s.test('the form dialog: preview at open and 60 ms after a change, Escape cancels', async (page) => {
  // The page's clock moves only when the test says so, to time the preview exactly.
  await bootWithPausedClock(page, s.host.url);
  await inPage(page, ({ form }) => {
    globalThis.log = [];
    globalThis.openTest = () => form.openForm({
      title: 'Blur',
      okLabel: 'Apply',
      fields: [
        { id: 'radius', type: 'range', label: 'Radius', value: 4, min: 0, max: 50 },
        { id: 'name', type: 'text', label: 'Name <b>', value: 'a "quoted" <name>' },
        { id: 'tint', type: 'color', label: 'Tint', value: '#ff8800' },
        { id: 'keep', type: 'check', label: 'Keep', value: true },
        { id: 'note', type: 'html', html: '<p class="muted" id="note">Hint</p>' },
      ],
      preview: (v) => globalThis.log.push(['preview', performance.now(), v.radius]),
      ok: (v) => globalThis.log.push(['ok', v]),
      cancel: () => globalThis.log.push(['cancel']),
    });
    globalThis.openTest();
  });
  const log = () => page.evaluate(() => globalThis.log);
  assert.deepEqual((await log()).map((e) => e[0]), ['preview'], 'the preview runs once at open');
  assert.equal(await page.textContent('#fdTitle'), 'Blur');
  assert.equal(await page.textContent('#fdOk'), 'Apply');
  assert.equal(await page.isVisible('#fdPreviewWrap'), true);
  assert.equal(await page.evaluate(() => document.getElementById('formDialog').classList.contains('no-dim')), true);
  assert.equal(await page.inputValue('#f_name'), 'a "quoted" <name>', 'values are escaped into the markup');
  assert.match(await page.textContent('#fdBody'), /Name <b>/);
  assert.equal(await page.isVisible('#note'), true);
  // 30 ms after opening, the first text input has the focus (not the slider).
  await page.clock.runFor(31);
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'f_radius_n');

  // Typing into the number box moves the slider; the preview runs 60 ms after the last change.
  const type = (v) => page.evaluate((v) => {
    const box = document.getElementById('f_radius_n');
    box.value = v;
    box.dispatchEvent(new Event('input', { bubbles: true }));
  }, v);
  await type('7');
  assert.equal(await page.inputValue('#f_radius'), '7');
  await page.clock.runFor(59);
  await type('9');
  await page.clock.runFor(59);
  assert.equal((await log()).length, 1, 'no preview while changes keep coming');
  await page.clock.runFor(2);
  assert.deepEqual((await log()).slice(1).map((e) => [e[0], e[2]]), [['preview', 9]]);

  // Unticked, changes do not preview.
  await page.uncheck('#fdPreview');
  await page.fill('#f_radius_n', '12');
  await page.clock.runFor(150);
  assert.equal((await log()).length, 2);

  // Escape runs cancel, not ok.
  await page.keyboard.press('Escape');
  // The dialog's close event is a task of its own: wait for what it runs.
  await page.waitForFunction(() => !document.getElementById('formDialog').open
    && globalThis.log.some((e) => e[0] === 'cancel'));
  assert.deepEqual((await log()).slice(2), [['cancel']]);

  // The Preview box keeps its state; OK reads the controls; Escape after an OK is still Cancel.
  await page.evaluate(() => { globalThis.log = []; globalThis.openTest(); });
  assert.equal(await page.isChecked('#fdPreview'), false);
  assert.deepEqual(await log(), [], 'no preview at open while the box is unticked');
  await page.check('#fdPreview');
  assert.equal((await log()).length, 1, 'ticking runs the preview at once');
  await page.fill('#f_radius_n', '20');
  await page.click('#fdOk');
  await page.waitForFunction(() => globalThis.log.some((e) => e[0] === 'ok'));
  const ok = (await log()).find((e) => e[0] === 'ok')[1];
  assert.deepEqual(ok, { radius: 20, name: 'a "quoted" <name>', tint: '#ff8800', keep: true });
  await page.clock.runFor(150);
  assert.equal((await log()).at(-1)[0], 'ok', 'no preview runs after the dialog closed');

  await page.evaluate(() => { globalThis.log = []; globalThis.openTest(); });
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.getElementById('formDialog').open
    && globalThis.log.some((e) => e[0] === 'cancel'));
  assert.deepEqual((await log()).map((e) => e[0]), ['preview', 'cancel']);

  // Without a preview the box is hidden and the page is dimmed.
  await inPage(page, ({ form }) => form.openForm({ title: 'Grid', fields: [{ id: 'n', type: 'number', label: 'Size', value: 8 }] }));
  assert.equal(await page.isVisible('#fdPreviewWrap'), false);
  assert.equal(await page.evaluate(() => document.getElementById('formDialog').classList.contains('no-dim')), false);
  await page.click('#fdCancel');
}, { open: false, ownContext: true });   // installs a clock in its context

s.test('a dialog dragged by its title bar opens centred again', async (page) => {
  await inPage(page, ({ form }) => form.openForm({ title: 'Drag me', fields: [{ id: 'a', type: 'text', label: 'A', value: '' }] }));
  const dlg = page.locator('#formDialog');
  const before = await dlg.boundingBox();
  const [x, y] = await centre(page, '#fdTitle');
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x - 150, y - 80, { steps: 5 });
  await page.mouse.move(x - 250, y - 120, { steps: 5 });
  await page.mouse.up();
  const moved = await dlg.boundingBox();
  assert.ok(Math.abs(moved.x - (before.x - 250)) < 1.5 && Math.abs(moved.y - (before.y - 120)) < 1.5,
    `moved from ${before.x},${before.y} to ${moved.x},${moved.y}`);
  // Pressing elsewhere in the dialog does not move it.
  await page.mouse.click(moved.x + moved.width / 2, moved.y + moved.height - 10);
  assert.deepEqual(await dlg.boundingBox(), moved);
  await page.click('#fdCancel');
  await inPage(page, ({ form }) => form.openForm({ title: 'Drag me', fields: [] }));
  const again = await dlg.boundingBox();
  assert.ok(Math.abs(again.x + again.width / 2 - 700) < 1.5, 'centred horizontally');
  assert.ok(Math.abs(again.y + again.height / 2 - 430) < 1.5, 'centred vertically');
});

s.test('the toast stays above open dialogs, 34 px above the bottom', async (page) => {
  // Above an open modal dialog: the backdrop does not darken it.
  await inPage(page, ({ toast }) => toast.toast('On top', 20000));
  const settled = () => page.waitForFunction(() => getComputedStyle(document.getElementById('toast')).opacity === '1');
  await settled();   // the fade-in
  const tb = await page.locator('#toast').boundingBox();
  const [px, py] = [Math.round(tb.x + tb.width / 2), Math.round(tb.y + tb.height * 0.25)];
  const alone = await screenPixel(page, px, py);
  await inPage(page, ({ form, toast }) => {
    form.openForm({ title: 'Under the toast', fields: [] });
    toast.toast('On top', 20000);
  });
  await settled();
  const overDialog = await screenPixel(page, px, py);
  assert.ok(alone.every((v, i) => Math.abs(v - overDialog[i]) <= 2), `${alone} vs ${overDialog}`);
  const box = await page.locator('#toast').boundingBox();
  assert.ok(Math.abs(860 - (box.y + box.height) - 34) < 1.5, 'sits 34 px above the bottom');
});

s.test('the toast keeps 2600 ms unless given, and a new message restarts the time', async (page) => {
  await bootWithPausedClock(page, s.host.url);
  const showing = () => page.evaluate(() => document.getElementById('toast').classList.contains('show'));
  await inPage(page, ({ toast }) => toast.toast('Saved'));
  await page.clock.runFor(2590);
  assert.equal(await showing(), true);
  await page.clock.runFor(20);
  assert.equal(await showing(), false);

  await inPage(page, ({ toast }) => toast.toast('First', 300));
  await page.clock.runFor(200);
  await inPage(page, ({ toast }) => toast.toast('Second', 300));
  await page.clock.runFor(250);   // 450 ms after the first: it would have gone
  assert.equal(await showing(), true);
  assert.equal(await page.textContent('#toast'), 'Second');
  await page.clock.runFor(60);
  assert.equal(await showing(), false);
}, { open: false, ownContext: true });   // installs a clock in its context

s.test('the harness: pen input arrives as pen pointer events with pressure; canvas pixels read back', async (page) => {
  await page.evaluate(() => {
    const pad = document.createElement('canvas');
    pad.id = 'pad';
    pad.width = 40; pad.height = 20;
    pad.style.cssText = 'position: fixed; left: 100px; top: 200px; width: 400px; height: 200px; touch-action: none;';
    document.body.append(pad);
    globalThis.seen = [];
    for (const type of ['pointerdown', 'pointermove', 'pointerup']) {
      pad.addEventListener(type, (e) => globalThis.seen.push([e.type, e.pointerType, Math.round(e.pressure * 100) / 100, e.clientX, e.clientY]));
    }
    const ctx = pad.getContext('2d');
    ctx.fillStyle = '#f2780f';
    ctx.fillRect(10, 5, 2, 3);
  });
  const p = await pen(page);
  await p.stroke([[150, 250, 0.2], [200, 260, 0.6], [250, 270, 0.9]]);
  await p.detach();
  const seen = await page.evaluate(() => globalThis.seen);
  assert.deepEqual(seen.map((e) => e.slice(0, 3)), [
    ['pointerdown', 'pen', 0.2], ['pointermove', 'pen', 0.6], ['pointermove', 'pen', 0.9], ['pointerup', 'pen', 0],
  ]);
  assert.deepEqual(seen[1].slice(3), [200, 260]);
  assert.deepEqual(await pixelAt(page, '#pad', 11, 7), [242, 120, 15, 255]);
  assert.deepEqual(await pixelAt(page, '#pad', 12, 7), [0, 0, 0, 0]);
  const block = await canvasPixels(page, '#pad', 10, 5, 2, 3);
  assert.equal(block.width * block.height * 4, block.data.length);
  assert.ok(block.data.every((v, i) => v === [242, 120, 15, 255][i % 4]));
});

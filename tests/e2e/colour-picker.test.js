// The Colour panel in the browser: the picker keeps its hue on black, the hex
// field, the triangle's turn, the bars, the swatches, the recent row and the
// palettes with their lock and menus.
import assert from 'node:assert/strict';
import { e2eSuite } from './helpers.js';
import { newDoc as newCanvas, chooseColour, chooseTool, menuPath, readState } from './harness.js';

const s = e2eSuite();

// The studio with a fresh 300 x 200 document (the panels show with it).
function newDoc(page) {
  return newCanvas(page, { name: 'Colours', width: 300, height: 200 });
}

// Chooses the picker style from the Colour menu and waits until it shows.
async function pickerStyle(page, label, mode) {
  await menuPath(page, 'Colour', label);
  await page.waitForFunction((mode) => window.__ombrel.state.ui.pickerMode === mode, mode);
}

// Window point of a picker-canvas point (320 x 320 canvas shown at 170 x 170).
async function pickerPoint(page, x, y) {
  const box = await page.locator('#picker').boundingBox();
  return { x: box.x + (x * box.width) / 320, y: box.y + (y * box.height) / 320 };
}

// The colour state as the page holds it.
function colours(page) {
  return page.evaluate(() => {
    const { state, ui } = window.__ombrel.state;
    return { color: state.color, bg: state.bgColor, hsv: { ...ui.hsv }, hex: document.getElementById('hexField').value, trans: state.transparentMode };
  });
}

s.test('black picked in the square keeps black while the hue ring moves the hue marker', async (page) => {
  await newDoc(page);
  // the bottom edge of the square is value 0
  const bottom = await pickerPoint(page, 160, 160 + 128 * Math.SQRT2 * 0.45 + 20);
  await page.mouse.move(bottom.x, bottom.y);
  await page.mouse.down();
  await page.mouse.move(bottom.x, bottom.y + 40, { steps: 3 }); // dragging out keeps the square's zone
  await page.mouse.up();
  let c = await colours(page);
  assert.equal(c.color, '#000000');
  // the most red in a 30 x 30 box around the hue's marker point: the ring there is cyan,
  // so only the white marker ring brings red into it
  const marker = (hue) => page.evaluate((h) => {
    const a = ((h - 90) * Math.PI) / 180;
    const x = Math.round(160 + Math.cos(a) * 142.5);
    const y = Math.round(160 + Math.sin(a) * 142.5);
    const d = document.getElementById('picker').getContext('2d').getImageData(x - 15, y - 15, 30, 30).data;
    let best = 0;
    for (let i = 0; i < d.length; i += 4) if (d[i + 3] > 200) best = Math.max(best, Math.min(d[i], d[i + 1], d[i + 2]));
    return best;
  }, hue);
  // drag on the ring from the top (red) round to the bottom (cyan), ending outside the wheel
  const top = await pickerPoint(page, 160, 10);
  const right = await pickerPoint(page, 310, 160);
  const bot = await pickerPoint(page, 160, 312);
  await page.mouse.move(top.x, top.y);
  await page.mouse.down();
  await page.mouse.move(right.x, right.y, { steps: 4 });
  await page.mouse.move(bot.x, bot.y + 30, { steps: 4 });
  await page.mouse.up();
  c = await colours(page);
  assert.equal(c.color, '#000000', 'still black');
  assert.ok(Math.abs(c.hsv.h - 180) < 3, `hue moved to cyan: ${c.hsv.h}`);
  assert.ok(await marker(c.hsv.h) > 235, 'the white marker ring sits at the new hue');
  assert.ok(await marker(90) < 60, 'and not at a hue it never had');
  // grey typed keeps the hue too
  await page.fill('#hexField', '#808080');
  await page.press('#hexField', 'Enter');
  c = await colours(page);
  assert.equal(c.color, '#808080');
  assert.ok(Math.abs(c.hsv.h - 180) < 3);
});

s.test('hex field: ff8800 is taken, #f80 brings the previous colour back; RGB fields commit', async (page) => {
  await newDoc(page);
  await page.fill('#hexField', 'ff8800');
  await page.press('#hexField', 'Enter');
  let c = await colours(page);
  assert.deepEqual([c.color, c.hex], ['#ff8800', '#ff8800']);
  await page.fill('#hexField', '#f80');
  await page.press('#hexField', 'Enter');
  c = await colours(page);
  assert.deepEqual([c.color, c.hex], ['#ff8800', '#ff8800']);
  await page.fill('#colG', '300');
  await page.press('#colG', 'Enter');
  await page.fill('#colB', '');
  await page.dispatchEvent('#colB', 'change');
  c = await colours(page);
  assert.equal(c.color, '#ffff00');
  const swatch = await page.$eval('#mainSwatch', (e) => getComputedStyle(e).backgroundColor);
  assert.equal(swatch, 'rgb(255, 255, 0)');
});

s.test('the triangle turns smoothly from yellow to blue', async (page) => {
  await newDoc(page);
  await pickerStyle(page, 'Wheel + triangle', 'triangle');
  await chooseColour(page, '#ffff00');
  await page.waitForFunction(() => window.__ombrel.state.ui.triAnim === 0);
  const start = await readState(page, (o) => o.state.ui.triAngle);
  // the angle of every frame from before the blue is typed until the turn has ended
  await page.evaluate(() => {
    window.__angles = [];
    const tick = () => {
      window.__angles.push(window.__ombrel.state.ui.triAngle);
      if (!window.__anglesDone) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  await chooseColour(page, '#0000ff');
  await page.waitForFunction((start) => {
    const { ui } = window.__ombrel.state;
    if (ui.triAnim !== 0 || ui.triAngle === start) return false;
    window.__anglesDone = true;
    return true;
  }, start);
  await page.waitForFunction(() => window.__angles.at(-1) === window.__ombrel.state.ui.triAngle);
  const angles = await page.evaluate(() => window.__angles);
  const deg = (r) => (r * 180) / Math.PI;
  assert.ok(Math.abs(deg(start) + 32) < 2, `yellow tips up: ${deg(start)}`);
  const end = angles[angles.length - 1];
  assert.ok(Math.abs(deg(end) - 32) < 2, `blue tips down: ${deg(end)}`);
  const distinct = new Set(angles.map((a) => a.toFixed(4)));
  assert.ok(distinct.size > 8, 'several in-between angles were drawn');
  for (let i = 1; i < angles.length; i++) assert.ok(angles[i] >= angles[i - 1] - 1e-12, 'turns one way');
  // the marker sits on the blue picked colour: the pure-hue corner is blue
  const px = await page.evaluate(() => {
    const { ui } = window.__ombrel.state;
    const r = 124;
    const x = Math.round(160 + Math.cos(ui.triAngle) * (r - 14));
    const y = Math.round(160 + Math.sin(ui.triAngle) * (r - 14));
    return Array.from(document.getElementById('picker').getContext('2d').getImageData(x, y, 1, 1).data);
  });
  assert.ok(px[2] > 180 && px[0] < 90 && px[1] < 90, `blue near the colour corner: ${px}`);
});

s.test('bars set hue, value and channels; swatches swap and the transparent switch marks itself', async (page) => {
  await newDoc(page);
  await pickerStyle(page, 'Colour bars', 'bars');
  const bar = async (name, t) => {
    const b = await page.locator('#bar' + name).boundingBox();
    await page.mouse.click(b.x + 4 + t * (b.width - 8), b.y + b.height / 2);
  };
  await chooseColour(page, '#ff0000');
  await bar('H', 1 / 3);
  let c = await colours(page);
  assert.ok(Math.abs(c.hsv.h - 120) < 2, `hue ${c.hsv.h}`);
  assert.equal(c.color.slice(0, 3), '#00');
  await bar('R', 1);
  c = await colours(page);
  assert.equal(c.color.slice(1, 3), 'ff');
  await bar('V', 0);
  c = await colours(page);
  assert.equal(c.color, '#000000');

  await chooseColour(page, '#123456');
  await page.click('#bgSwatch', { position: { x: 28, y: 28 } });
  c = await colours(page);
  assert.deepEqual([c.color, c.bg], ['#ffffff', '#123456']);
  await page.click('#transSwatch');
  const marks = () => page.evaluate(() => [...document.querySelectorAll('.swatches .marked')].map((e) => e.id).concat(document.getElementById('stMode').textContent));
  assert.deepEqual(await marks(), ['transSwatch', 'Transparent colour (brushes erase)']);
  await page.click('#mainSwatch');
  assert.deepEqual(await marks(), ['mainSwatch', '']);
});

s.test('recent colours: one entry per colour, ten at most, a click takes it', async (page) => {
  await newDoc(page);
  // a dab of the brush puts its colour into the recent row
  await chooseTool(page, 'brush');
  const box = await page.locator('#view').boundingBox();
  const dab = async (hex) => {
    await chooseColour(page, hex);
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    await page.waitForFunction((hex) => window.__ombrel.state.state.recent[0] === hex, hex);
  };
  await dab('#111111');
  await dab('#111111');
  for (let i = 0; i < 11; i++) await dab('#0000' + String(i).padStart(2, '0'));
  const got = await page.evaluate(() => [...document.querySelectorAll('#recentColors .recent-sw')].map((b) => b.title));
  assert.equal(got.length, 10);
  assert.equal(got[0], '#000010');
  assert.ok(!got.includes('#111111'));
  await page.click('#recentColors .recent-sw:nth-child(3)');
  assert.equal((await colours(page)).color, got[2]);
});

s.test('palette lock blocks adding and right-click changes but not renaming; palettes are stored', async (page) => {
  await newDoc(page);
  const prompts = [];
  page.on('dialog', (d) => {
    prompts.push(d.message());
    if (d.type() === 'prompt') d.accept('  Greens  ');
    else d.accept();
  });
  await chooseColour(page, '#abcdef');
  await page.click('#palAddColor');
  let pal = await page.evaluate(() => window.__ombrel.state.ui.palettes[0].colors);
  assert.equal(pal[pal.length - 1], '#abcdef');
  await page.click('#palAddColor');
  assert.equal(await page.textContent('#toast'), 'That colour is already in this palette');

  // lock from the ⋯ menu
  await page.click('#palMenuBtn');
  await page.click('.menu .mi:has-text("Lock palette")');
  const locked = await page.evaluate(() => ({
    add: document.getElementById('palAddColor').disabled,
    tip: document.querySelector('#paletteSwatches .pal-sw').title,
    stored: localStorage.getItem('ombrel.palLock'),
  }));
  assert.deepEqual(locked, { add: true, tip: '#000000', stored: '1' });
  await page.click('#paletteSwatches .pal-sw', { button: 'right' });
  assert.equal(await page.textContent('#toast'), 'The palette is locked (Color menu)');
  assert.equal(await page.locator('.menu').count(), 0, 'no swatch menu while locked');
  const before = await page.evaluate(() => window.__ombrel.state.ui.palettes[0].colors.length);
  // the Colour menu's entry is disabled too, and choosing it adds nothing
  await page.click('#menubar [data-menu="Colour"]');
  const entry = page.locator('.menu[data-level="0"] .mi').filter({ hasText: 'Add colour to palette' });
  assert.equal(await entry.evaluate((e) => e.classList.contains('disabled')), true);
  await entry.click();
  await page.keyboard.press('Escape');
  assert.equal(await page.evaluate(() => window.__ombrel.state.ui.palettes[0].colors.length), before);

  await page.click('#palMenuBtn');
  await page.click('.menu .mi:has-text("Rename palette…")');
  const names = await page.evaluate(() => ({ name: window.__ombrel.state.ui.palettes[0].name, stored: JSON.parse(localStorage.getItem('ombrel.palettes'))[0].name }));
  assert.deepEqual(names, { name: 'Greens', stored: 'Greens' });
  assert.ok(prompts.includes('Rename palette'));

  // unlocked: right-click replaces and removes
  await page.click('#palMenuBtn');
  await page.click('.menu .mi:has-text("Lock palette")');
  await chooseColour(page, '#fedcba');
  await page.click('#paletteSwatches .pal-sw:nth-child(2)', { button: 'right' });
  await page.click('.menu .mi:has-text("Replace with current colour")');
  await page.click('#paletteSwatches .pal-sw:nth-child(1)', { button: 'right' });
  await page.click('.menu .mi:has-text("Remove from palette")');
  pal = await page.evaluate(() => window.__ombrel.state.ui.palettes[0].colors.slice(0, 2));
  assert.deepEqual(pal, ['#fedcba', '#7a7a7a']);
  assert.equal(await page.$eval('#paletteSwatches .pal-sw', (e) => e.classList.contains('marked')), true, 'the swatch of the main colour is marked');
});

s.test('palette menu: new, duplicate and delete; the last palette stays', async (page) => {
  await newDoc(page);
  page.on('dialog', (d) => (d.type() === 'prompt' ? d.accept('Mine') : d.accept()));
  const names = () => page.evaluate(() => [...document.querySelectorAll('#paletteSelect option')].map((o) => o.textContent));
  const menu = async (label) => {
    await page.click('#palMenuBtn');
    await page.click(`.menu .mi:has-text("${label}")`);
  };
  await menu('New empty palette…');
  assert.deepEqual(await names(), ['Basics (20)', 'Skin tones (12)', 'Sunset (8)', 'Mine (0)']);
  assert.equal(await page.textContent('#paletteSwatches'), 'Empty palette — pick a colour and press ');
  assert.equal(await page.locator('#paletteSwatches .pal-empty svg').count(), 1, 'the message ends in the ＋ icon');
  await menu('Duplicate palette');
  assert.deepEqual((await names()).slice(3), ['Mine (0)', 'Mine copy (0)']);
  for (let i = 0; i < 4; i++) await menu('Delete palette…');
  assert.deepEqual(await names(), ['Mine (0)'], 'the shown copy went first, then the first palette each time');
  await page.click('#palMenuBtn');
  const disabled = await page.$eval('.menu .mi:has-text("Delete palette…")', (e) => e.classList.contains('disabled'));
  assert.ok(disabled, 'the last palette cannot be deleted');
  const fileEntries = await page.$$eval('.menu .mi', (els) => els.filter((e) => /Import|Export|from my canvas/.test(e.textContent)).map((e) => e.classList.contains('disabled')));
  assert.deepEqual(fileEntries, [false, false, false, false], 'the picture and file entries are enabled with a document');
});

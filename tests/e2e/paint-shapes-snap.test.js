// Quick shapes that follow the pen, the "Shape" switch, and snapped strokes.
import assert from 'node:assert/strict';
import { e2eSuite, pen } from './helpers.js';
import {
  nextFrames, studio, chooseTool, layerPixels, brushControls, chooseSnap, menuPath, setField, readState, alphaAt, waitToast,
} from './harness.js';

const s = e2eSuite();

// Painted pixels (alpha > 100) as [x, y] pairs.
function painted(px) {
  const out = [];
  for (let y = 0; y < px.height; y++) for (let x = 0; x < px.width; x++) if (alphaAt(px, x, y) > 100) out.push([x, y]);
  return out;
}

s.test('holding still after an open stroke makes a line whose end follows the pen', async (page) => {
  const at = await studio(page, 300, 200);
  await chooseTool(page, 'brush');
  await brushControls(page, { size: 4, opacity: 100, stab: 0 });
  const p = await pen(page);
  await p.down(at.x + 20, at.y + 100, 0.8);
  for (let i = 1; i <= 20; i++) await p.move(at.x + 20 + i * 7, at.y + 100 + Math.sin(i) * 6, 0.8);
  assert.equal(await waitToast(page, 'Shape: '), 'Shape: straight line — keep holding to adjust');
  // the end now follows the pen, unsnapped and unsmoothed
  await p.move(at.x + 250, at.y + 30, 0.8);
  await p.up(at.x + 250, at.y + 30);
  await nextFrames(page);
  const px = await layerPixels(page);
  // the line runs from where the stroke started to where the pen lifted
  for (const f of [0.1, 0.5, 0.9]) {
    const x = Math.round(20 + 230 * f);
    const y = Math.round(100 - 70 * f);
    let hit = false;
    for (let dy = -2; dy <= 2; dy++) if (alphaAt(px, x, y + dy) > 100) hit = true;
    assert.ok(hit, `on the line at ${x},${y}`);
  }
  // the wavy stroke passed (97, 94), 17 px below the line: it is gone
  for (let dx = -1; dx <= 1; dx++) assert.equal(alphaAt(px, 97 + dx, 94), 0, 'the wavy stroke is gone');
  assert.equal(await page.evaluate(() => __ombrel.state.hist.undo.length), 1);
});

s.test('with "Shape" off, holding still changes nothing', async (page) => {
  const at = await studio(page, 300, 200);
  await chooseTool(page, 'brush');
  await brushControls(page, { size: 4, opacity: 100, stab: 0, quickShape: false });
  const p = await pen(page);
  await p.down(at.x + 20, at.y + 100, 0.8);
  for (let i = 1; i <= 20; i++) await p.move(at.x + 20 + i * 7, at.y + 100 + (i % 2) * 20, 0.8);
  // Holding still arms no timer at all, so nothing can turn the stroke into a shape.
  assert.deepEqual(await readState(page, (o) => [o.state.state.busyStroke, o.state.state.toolState?.holdTimer]), [true, 0]);
  await p.up(at.x + 160, at.y + 100);
  assert.equal(await page.textContent('#toast'), '');
  const px = await layerPixels(page);
  assert.ok(alphaAt(px, 27, 120) > 100 || alphaAt(px, 27, 119) > 100, 'the zigzag stays');
});

s.test('a stroke under circle snap stays on its circle, and parallel snap keeps a straight line', async (page) => {
  const at = await studio(page, 300, 300);
  await chooseTool(page, 'brush');
  await brushControls(page, { size: 3, opacity: 100, stab: 10 });
  await chooseSnap(page, 'circle');
  // starts 100 px right of the centre (150, 150), wanders, and flicks across half the circle
  await page.mouse.move(at.x + 250, at.y + 150);
  await page.mouse.down();
  for (const [x, y] of [[240, 190], [200, 260], [150, 230], [60, 160], [45, 140]]) await page.mouse.move(at.x + x, at.y + y);
  await page.mouse.up();
  let px = await layerPixels(page);
  const dots = painted(px);
  assert.ok(dots.length > 200, `${dots.length} pixels`);
  for (const [x, y] of dots) {
    const r = Math.hypot(x + 0.5 - 150, y + 0.5 - 150);
    assert.ok(Math.abs(r - 100) < 3.5, `pixel ${x},${y} at radius ${r.toFixed(1)}`);
  }
  // the arc is continuous all the way round the lower half
  for (let a = 5; a <= 175; a += 10) {
    const x = Math.round(150 + 100 * Math.cos((a * Math.PI) / 180));
    const y = Math.round(150 + 100 * Math.sin((a * Math.PI) / 180));
    let hit = false;
    for (let dy = -2; dy <= 2; dy++) for (let dx = -2; dx <= 2; dx++) if (alphaAt(px, x + dx, y + dy) > 100) hit = true;
    assert.ok(hit, `arc at ${a}°`);
  }
  await page.keyboard.press('Control+z');
  await page.waitForFunction(() => window.__ombrel.state.hist.undo.length === 0);
  await chooseSnap(page, 'parallel');
  await page.mouse.move(at.x + 30, at.y + 60);
  await page.mouse.down();
  for (const [x, y] of [[80, 75], [140, 40], [200, 90], [260, 50]]) await page.mouse.move(at.x + x, at.y + y, { steps: 3 });
  await page.mouse.up();
  px = await layerPixels(page);
  for (const [, y] of painted(px)) assert.ok(Math.abs(y + 0.5 - 60) <= 2.5, `row ${y}`);
  assert.ok(alphaAt(px, 250, 59) > 100 || alphaAt(px, 250, 60) > 100, 'reaches the release');
});

s.test('Shift+Alt sets the snap centre, and a Shift+Alt drag sets the parallel angle', async (page) => {
  const at = await studio(page, 300, 300);
  await chooseTool(page, 'brush');
  await chooseSnap(page, 'parallel');
  await page.keyboard.down('Shift');
  await page.keyboard.down('Alt');
  await page.mouse.move(at.x + 100, at.y + 100);
  await page.mouse.down();
  assert.equal(await page.textContent('#toast'), 'Snap centre set');
  await page.mouse.move(at.x + 200, at.y + 200, { steps: 4 });
  await page.mouse.up();
  await page.keyboard.up('Alt');
  await page.keyboard.up('Shift');
  assert.equal(await page.textContent('#toast'), 'Snap angle: 45°');
  const got = await page.evaluate(() => {
    const p = __ombrel.state.paint;
    return [p.snapCenter.x, p.snapCenter.y, Math.round((p.snapAngle * 180) / Math.PI)];
  });
  assert.deepEqual(got, [100, 100, 45]);
  assert.equal(await page.evaluate(() => __ombrel.state.hist.undo.length), 0, 'nothing painted');
});

// Waits until read() gives want (a live preview runs a moment after the change).
async function assertSoon(read, want, message) {
  let got;
  for (let i = 0; i < 40; i++) {
    got = await read();
    if (JSON.stringify(got) === JSON.stringify(want)) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  assert.deepEqual(got, want, message);
}

// Opens a menu of the bar and clicks one of its entries.
async function menuPick(page, menu, entry) {
  await page.click(`#menubar [data-menu="${menu}"]`);
  await page.click(`.menu .mi:has-text("${entry}")`);
  await page.waitForSelector('#formDialog[open]');
}

s.test('Snap angle and Grid size follow their sliders live over an undimmed page; OK keeps, Cancel puts back', async (page) => {
  await studio(page, 100, 100);
  await menuPath(page, 'Snap', 'Set angle…');
  await setField(page, '#f_angle_n', 30);
  await page.click('#fdOk');
  const deg = () => page.evaluate(() => Math.round((__ombrel.state.paint.snapAngle * 180) / Math.PI));
  const grid = () => page.evaluate(() => [__ombrel.state.prefs.gridSize, __ombrel.state.prefs.grid]);
  const slide = (v) => page.$eval('#f_' + v[0], (el, n) => { el.value = String(n); el.dispatchEvent(new Event('input', { bubbles: true })); }, v[1]);
  const cases = [
    { menu: 'Snap', entry: 'Set angle…', title: 'Snap angle', field: 'angle', start: '30', read: deg, before: 30, moved: 120, kept: 10 },
    { menu: 'View', entry: 'Grid size…', title: 'Grid size', field: 'size', start: '64', read: grid, before: [64, false], moved: [120, true], kept: [10, true] },
  ];
  for (const c of cases) {
    await menuPick(page, c.menu, c.entry);
    assert.equal(await page.textContent('#fdTitle'), c.title);
    assert.equal(await page.inputValue('#f_' + c.field), c.start);
    assert.equal(await page.$eval('#formDialog', (d) => d.classList.contains('no-dim')), true, `${c.title}: the page is not dimmed`);
    assert.equal(await page.isVisible('#fdPreviewWrap'), false, `${c.title}: no Preview box, the setting is the preview`);
    await page.fill(`#f_${c.field}_n`, '120');
    await page.dispatchEvent(`#f_${c.field}_n`, 'input');
    await assertSoon(c.read, c.moved, `${c.title}: follows the number box`);
    await page.click('#fdCancel');
    assert.deepEqual(await c.read(), c.before, `${c.title}: Cancel puts back the value from before`);
    await menuPick(page, c.menu, c.entry);
    await slide([c.field, 10]);
    await assertSoon(c.read, c.kept, `${c.title}: follows the slider`);
    await page.click('#fdOk');
    assert.deepEqual(await c.read(), c.kept, `${c.title}: OK keeps it`);
  }
});

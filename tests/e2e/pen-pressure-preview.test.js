// The brush under a pen and a soft selection, with pixels read back: a pen's
// pressure of 0 keeps the stroke's last reading (a flick's tail does not
// widen, a light press does not start with a blob, a pen that never reports
// draws at half pressure), and the last frame seen during a stroke inside a
// soft selection is the picture that the release commits.
import assert from 'node:assert/strict';
import { e2eSuite, pen } from './helpers.js';
import { layerPixels, newDoc, nextFrames, setField } from './harness.js';
import { docToWindow, dragThrough } from './studio-input.js';

const s = e2eSuite();

// Painted rows (alpha > 0) in column x of a pixels record: their count.
function columnWidth(px, x) {
  let n = 0;
  for (let y = 0; y < px.height; y++) if (px.data[(y * px.width + x) * 4 + 3] > 0) n++;
  return n;
}

// Brush at size 30 with no smoothing, so the stroke follows the pen exactly.
async function brushAt30(page) {
  await page.keyboard.press('b');
  await page.click('#sizePresets button[data-size="30"]');
  await setField(page, '#stabilizer', 0);
}

s.test('pen pressure 0 keeps the last reading; a press at 0 takes the first that follows; no reading at all is 0.5', async (page) => {
  await newDoc(page, { width: 400, height: 240, bg: 'transparent' });
  await brushAt30(page);
  const at = await docToWindow(page);
  const p = await pen(page);
  // Each stroke runs left to right along its row (document x 40..360) with the forces given per point.
  const stroke = async (y, forces) => {
    const pts = forces.map((f, i) => {
      const w = at(40 + (320 * i) / (forces.length - 1), y);
      return [w.x, w.y, f];
    });
    await p.stroke(pts);
  };
  const cases = [
    // a flick: pressure falls to 0.1, then the pen reports 0 for the tail
    { name: 'flick', y: 40, forces: [0.6, 0.4, 0.2, 0.1, 0.1, 0, 0, 0, 0], column: 330, width: [5, 10] },
    // a light press: 0 at the press, then 0.1
    { name: 'light press', y: 120, forces: [0, 0.1, 0.1, 0.1, 0.1], column: 44, width: [5, 10] },
    // a pen that never reports pressure: half pressure, 30 x (0.12 + 0.88 x 0.5^0.85) = 18.2 px
    { name: 'no reading', y: 200, forces: [0, 0, 0, 0, 0], column: 200, width: [16, 21] },
  ];
  for (const c of cases) await stroke(c.y, c.forces);
  await nextFrames(page);
  const px = await layerPixels(page);
  for (const c of cases) {
    const band = { width: px.width, height: 80, data: px.data.slice((c.y - 40) * px.width * 4, (c.y + 40) * px.width * 4) };
    const w = columnWidth(band, c.column);
    assert.ok(w >= c.width[0] && w <= c.width[1], `${c.name}: ${w} px wide at x = ${c.column}, want ${c.width}`);
  }
  // 0.1 after the curve: 30 x (0.12 + 0.88 x 0.1^0.85) = 7.3 px, the same at the tail as before it
  const flick = { width: px.width, height: 80, data: px.data.slice(0, 80 * px.width * 4) };
  assert.ok(Math.abs(columnWidth(flick, 330) - columnWidth(flick, 200)) <= 2, 'the tail is as wide as the last reading');
  await p.detach();
});

s.test('inside a soft selection the last frame of a stroke is what the release commits, for every kind of preset', async (page) => {
  await newDoc(page, { width: 240, height: 160, bg: '#ffffff' });
  const at = await docToWindow(page);
  await page.keyboard.press('m');
  await page.click('[data-opt="selMode"] button[data-value="ellipse"]');
  await dragThrough(page, at, [[30.3, 20.7], [200.6, 140.2]]);
  await page.uncheck('#quickShape');
  const presets = ['pen', 'pencil', 'water', 'marker', 'air', 'splatter', 'drybrush'];
  const p = await pen(page);
  const view = () => page.evaluate(() => {
    const c = document.getElementById('view');
    return c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  });
  for (const [k, id] of presets.entries()) {
    await page.keyboard.press('b');
    await page.click(`.brush-row[data-id="${id}"]`);
    await setField(page, '#stabilizer', 0);
    // a zig-zag across the ellipse's edge, each preset on its own rows
    const y0 = 10 + k * 20;
    const pts = [[10, y0], [60, y0 + 30], [110, y0], [160, y0 + 30], [230, y0]];
    const w0 = at(...pts[0]);
    await p.down(w0.x, w0.y, 0.7);
    const moves = [];
    for (let j = 1; j < pts.length; j++) {
      const [ax, ay] = pts[j - 1], [bx, by] = pts[j];
      for (let i = 1; i <= 8; i++) {
        const q = at(ax + ((bx - ax) * i) / 8, ay + ((by - ay) * i) / 8);
        moves.push([q.x, q.y, 0.7]);
      }
    }
    await p.moves(moves);
    await nextFrames(page, 2);
    const seen = await view();
    const end = at(...pts[pts.length - 1]);
    await p.up(end.x, end.y);
    await nextFrames(page, 2);
    const committed = await view();
    let differ = 0, worst = 0;
    for (let i = 0; i < seen.length; i++) {
      const d = Math.abs(seen[i] - committed[i]);
      if (d) { differ++; worst = Math.max(worst, d); }
    }
    assert.equal(differ, 0, `${id}: ${differ} channel values differ, by up to ${worst}`);
  }
  await p.detach();
});

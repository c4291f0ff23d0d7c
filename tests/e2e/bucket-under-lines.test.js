// The bucket's "Fill under lines" below light, soft line art, clicked as an
// artist would with "All layers" on: the fill reaches under the faint edge of
// a white ring, so no see-through band is left between the fill and the line.
import assert from 'node:assert/strict';
import { e2eSuite, makeHome } from './helpers.js';
import { writeProject, openCard, docToWindow } from './studio-input.js';
import { nextFrames } from './harness.js';

const SIZE = 60, C = 30;

// Distance of pixel (x, y)'s centre from the ring's centre.
const dist = (x, y) => Math.hypot(x + 0.5 - C, y + 0.5 - C);

// A white ring whose inner edge fades out over two pixels (alpha 140, then 40),
// as a soft or anti-aliased line leaves it.
function ring(x, y) {
  const d = dist(x, y);
  if (d < 14 || d >= 21) return [0, 0, 0, 0];
  if (d < 15.5) return [255, 255, 255, 40];
  if (d < 16) return [255, 255, 255, 140];
  return [255, 255, 255, 255];
}

const home = makeHome();
writeProject(home.projects, 'Ring', {
  width: SIZE, height: SIZE, active: 0,
  layers: [{ name: 'Colour', px: () => [0, 0, 0, 0] }, { name: 'Lines', px: ring }],
});
const s = e2eSuite({ host: { dirs: home } });

s.test('"Fill under lines" with all layers leaves no see-through band under a light, soft line', async (page) => {
  await openCard(page, 'Ring');
  await page.keyboard.press('g');
  await page.check('[data-opt="fillAll"]');
  const at = await docToWindow(page);
  const inside = at(C, C);
  await page.mouse.click(inside.x, inside.y);
  await nextFrames(page, 2);
  const flat = await page.evaluate(() => {
    const c = window.__ombrel.render.flatten();
    return c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  }).then((d) => Array.from(d));
  const seeThrough = [];
  const leaked = [];
  for (let y = 0; y < SIZE; y++) {
    for (let x = 0; x < SIZE; x++) {
      const a = flat[(y * SIZE + x) * 4 + 3];
      if (dist(x, y) < 16 && a !== 255) seeThrough.push([x, y, a]);
      if (dist(x, y) >= 22 && a !== 0) leaked.push([x, y, a]);
    }
  }
  assert.deepEqual(seeThrough.slice(0, 5), [], `${seeThrough.length} pixels inside the line show through`);
  assert.deepEqual(leaked.slice(0, 5), [], 'the fill stays inside the ring');
});

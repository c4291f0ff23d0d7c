// Opening a project file whose size is beyond what a new canvas may be, with
// File ▸ Open… and a real file chooser: it is refused with a message that
// names the size, and the open document stays as it was.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { e2eSuite, makeHome } from './helpers.js';
import { writeProject, openCard, pngBytes } from './studio-input.js';


const home = makeHome();
writeProject(home.projects, 'Kept', { width: 64, height: 48, layers: [{ name: 'Paint', px: (x) => (x < 32 ? [200, 30, 30, 255] : [0, 0, 0, 0]) }] });
const s = e2eSuite({ host: { dirs: home } });

// A project file outside the projects folder with the given size and one small layer.
function hugeFile(width, height) {
  const file = path.join(home.base, `huge-${width}x${height}.brv`);
  const png = 'data:image/png;base64,' + pngBytes(4, 4, () => [0, 0, 255, 255]).toString('base64');
  fs.writeFileSync(file, JSON.stringify({ thumb: '', app: 'Ombrel', format: 'brv', version: 1, width, height, active: 0, layers: [{ name: 'L', png }] }));
  return file;
}

const docState = (page) => page.evaluate(() => {
  const { state, documentOps } = window.__ombrel;
  const d = state.state.doc;
  const c = documentOps.cv(d.layers[0]);
  return { name: d.name, size: [d.width, d.height], layers: d.layers.map((l) => l.name), px: c.getContext('2d').getImageData(0, 0, 64, 48).data };
}).then((r) => ({ ...r, px: Array.from(r.px) }));

s.test('a project beyond 8000 px a side is refused by name and size, and the open document stays', async (page) => {
  await openCard(page, 'Kept');
  const kept = await docState(page);
  for (const [w, h] of [[70000, 70000], [1e9, 1]]) {
    const chooser = page.waitForEvent('filechooser');
    await page.keyboard.press('Control+o');
    await (await chooser).setFiles(hugeFile(w, h));
    await page.waitForFunction((size) => document.getElementById('toast').textContent.includes(size), `${w} × ${h} px`);
    assert.equal(await page.textContent('#toast'),
      `Couldn't open that file: That project is too big: ${w} × ${h} px, and a canvas can be at most 8000 × 8000 px`);
    assert.deepEqual(await docState(page), kept, `${w} x ${h}: the open document is unchanged`);
  }
});

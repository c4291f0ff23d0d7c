// Screenshots of the studio with every panel shown, in the light and the dark
// theme and with each picker style, kept as files for review (never compared
// pixel by pixel). Also checks that every panel came up filled.
import assert from 'node:assert/strict';
import { e2eSuite, saveShot } from './helpers.js';

const s = e2eSuite();
const TALL = { width: 1400, height: 1180 };

// A document with a few strokes and layers so the panels have something to show.
async function paintedDoc(page) {
  await page.evaluate(() => {
    const { project, history: H, documentOps: D, workspace: W } = window.__ombrel;
    project.newDoc('Shots', 640, 400, '#ffffff');
    H.pxOp(D.active(), (ctx) => {
      ctx.fillStyle = '#e8641c';
      ctx.beginPath(); ctx.arc(220, 200, 120, 0, Math.PI * 2); ctx.fill();
    });
    W.layerOps.addLayer();
    H.pxOp(D.active(), (ctx) => { ctx.fillStyle = '#1e86e0'; ctx.fillRect(320, 80, 220, 200); });
    W.colourPanel.setColor('#3fc1c9');
    window.__ombrel.colourState.addRecent('#e8641c');
    window.__ombrel.colourState.addRecent('#1e86e0');
    window.__ombrel.colourState.addRecent('#3fc1c9');
  });
  await page.waitForTimeout(300);
}

for (const mode of ['light', 'dark']) {
  s.test(`studio in the ${mode} theme with every panel`, async (page) => {
    await paintedDoc(page);
    await page.evaluate((m) => document.body.setAttribute('data-mode', m), mode);
    const filled = await page.evaluate(() => [...document.querySelectorAll('[data-panel]')]
      .map((p) => [p.dataset.panel, p.offsetParent !== null, p.querySelector('.pbody').childElementCount]));
    for (const [id, shown, children] of filled) {
      assert.ok(shown, `${id} is shown`);
      assert.ok(children > 0, `${id} has content`);
    }
    await saveShot(page, `studio-${mode}`);
    for (const style of ['triangle', 'bars']) {
      await page.evaluate((st) => window.__ombrel.workspace.colourPanel.setPickerMode(st), style);
      await page.waitForTimeout(400);
      await saveShot(page, `studio-${mode}-${style}`);
    }
  }, { pageOptions: { colorScheme: mode, viewport: TALL } });
}

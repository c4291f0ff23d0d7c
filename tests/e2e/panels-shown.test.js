// The studio with every panel shown, in the light and the dark theme: each
// panel comes up visible and filled. The review screenshots of the same
// studio are taken by `make shots` (tests/shots/), not by the tests.
import assert from 'node:assert/strict';
import { e2eSuite } from './helpers.js';
import { paintedStudio } from './harness.js';

const s = e2eSuite();
const TALL = { width: 1400, height: 1180 };

for (const mode of ['light', 'dark']) {
  s.test(`studio in the ${mode} theme with every panel`, async (page) => {
    await paintedStudio(page);
    assert.equal(await page.evaluate(() => document.body.dataset.mode), mode, 'the system theme is followed');
    const filled = await page.evaluate(() => [...document.querySelectorAll('[data-panel]')]
      .map((p) => [p.dataset.panel, p.offsetParent !== null, p.querySelector('.pbody').childElementCount]));
    for (const [id, shown, children] of filled) {
      assert.ok(shown, `${id} is shown`);
      assert.ok(children > 0, `${id} has content`);
    }
  }, { pageOptions: { colorScheme: mode, viewport: TALL } });
}

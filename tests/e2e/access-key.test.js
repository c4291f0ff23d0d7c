// The printed address opens a working page: the key moves into a cookie and
// out of the address, the page reaches the API with it (list, open, save),
// and after a reload it still does. Without the key the API refuses.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { e2eSuite } from './helpers.js';

const s = e2eSuite();

s.test('the printed address opens the page, which lists, opens and saves projects, also after a reload', async (page) => {
  const projects = s.host.dirs.projects;
  fs.mkdirSync(projects, { recursive: true });
  const stored = { thumb: '', app: 'Ombrel', format: 'brv', version: 1, width: 64, height: 48, active: 0, anim: { onion: false, fps: 8 }, layers: [] };
  fs.writeFileSync(path.join(projects, 'Keyed.brv'), JSON.stringify(stored));

  // The key is gone from the address; the cookie holding it cannot be read by scripts.
  // (the harness's own test-handle parameter stays, as any other parameter does)
  const shown = new URL(page.url());
  assert.equal(shown.origin + shown.pathname, s.host.base);
  assert.deepEqual([...shown.searchParams.keys()], ['test-handle']);
  assert.equal(await page.evaluate(() => document.cookie), '');

  // The page lists the project written meanwhile after each reload.
  for (const round of ['first reload', 'second reload']) {
    const booted = page.waitForEvent('console', { predicate: (m) => m.text() === 'ombrel: booted', timeout: 15000 });
    await page.reload();
    await booted;
    const card = page.locator('.card[data-name="Keyed"] .tile');
    await card.waitFor({ timeout: 8000 });
    await card.click();
    await page.waitForFunction(() => document.getElementById('projName').value === 'Keyed');
    const before = fs.statSync(path.join(projects, 'Keyed.brv')).mtimeMs;
    await page.keyboard.press('Control+s');
    await page.waitForFunction(() => /Saved to /.test(document.getElementById('toast').textContent), null, { timeout: 8000 });
    const saved = JSON.parse(fs.readFileSync(path.join(projects, 'Keyed.brv'), 'utf8'));
    assert.equal(saved.width, 64, round);
    assert.ok(fs.statSync(path.join(projects, 'Keyed.brv')).mtimeMs >= before, round);
  }
});

s.test('without the key the API answers 403 and a wrong key in the address sets no cookie', async (page) => {
  const refused = await fetch(s.host.base + 'api/projects');
  assert.equal(refused.status, 403);
  assert.deepEqual(await refused.json(), { error: 'missing or wrong key' });
  const allowed = await s.host.api('/api/projects');
  assert.equal(allowed.status, 200);

  // A fresh browser opened with a wrong key lands on the page without the key.
  const other = await page.context().browser().newContext();
  try {
    const tab = await other.newPage();
    await tab.goto(s.host.base + '?key=' + '0'.repeat(64));
    assert.equal(tab.url(), s.host.base);
    assert.deepEqual(await other.cookies(), []);
    const status = await tab.evaluate(() => fetch('/api/projects').then((r) => r.status));
    assert.equal(status, 403);
  } finally {
    await other.close();
  }
});

// The desktop bridge in a real browser against the real host: project files
// named on the command line and handed over by second launches, one after
// another; a reload replays nothing; and the close handshake's page side
// with a scripted event queue (the host without a window cannot be asked to
// close; the real window's handshake is a desktop test).

import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { startHost, makeHome, launchBrowser, openPage, saveShot, failedShotName, testURL, HOST_BIN } from './helpers.js';
import { readState, newDoc, addLayer, waitToast, nextFrames, save, projectState } from './harness.js';

let browser = null;
const hosts = [];
after(async () => {
  if (browser) await browser.close();
  for (const h of hosts) await h.stop();
});

// A small project file text without layers.
function projectText(width = 64, height = 48) {
  return JSON.stringify({ thumb: '', app: 'Ombrel', format: 'brv', version: 1, width, height, active: 0, layers: [] });
}

// Runs one test with a fresh host (set up by setup(dirs) before it starts) and page.
function bridgeTest(name, { setup = () => [], route = null } = {}, fn) {
  test(name, async () => {
    browser ||= await launchBrowser();
    const dirs = makeHome();
    fs.mkdirSync(dirs.projects, { recursive: true });
    const args = setup(dirs);
    const host = await startHost({ dirs, args });
    hosts.push(host);
    const page = await openPage(browser, null);
    try {
      if (route) await route(page);
      const booted = page.waitForEvent('console', { predicate: (m) => m.text() === 'ombrel: booted', timeout: 15000 });
      await page.goto(testURL(host.url));
      await booted;
      await fn(page, host, dirs);
      assert.deepEqual(page.errors, []);
    } catch (e) {
      try { e.message += `\n(screenshot: ${await saveShot(page, failedShotName(name))})`; } catch { /* gone */ }
      throw e;
    } finally {
      await page.context().close();
    }
  });
}

// Launches a second copy with a file; it hands the file over and ends.
function secondLaunch(host, file) {
  return new Promise((resolve, reject) => {
    const env = { ...process.env, HOME: host.dirs.home, XDG_CONFIG_HOME: host.dirs.config, XDG_RUNTIME_DIR: host.dirs.runtime, OMBREL_NO_WINDOW: '1' };
    delete env.DISPLAY;
    const p = spawn(HOST_BIN, [file], { env, cwd: host.dirs.home, stdio: 'ignore' });
    const t = setTimeout(() => { p.kill('SIGKILL'); reject(new Error('the second copy did not end')); }, 15000);
    p.on('exit', (code) => { clearTimeout(t); code === 0 ? resolve() : reject(new Error('second copy ended with ' + code)); });
  });
}

// Changes the open document as the artist does: a new layer from the Layer panel.
async function makeDirty(page) {
  await addLayer(page);
  await page.waitForFunction(() => window.__ombrel.state.state.dirty);
}

const leaveOpen = (page) => page.waitForFunction(() => document.getElementById('leaveDialog').open);

bridgeTest('a project in the projects folder named on the command line opens at start, stored and clean; a reload replays nothing', {
  setup: (dirs) => {
    const f = path.join(dirs.projects, 'Harbour.brv');
    fs.writeFileSync(f, projectText(80, 60));
    return [f];
  },
}, async (page) => {
  await page.waitForFunction(() => document.getElementById('projName').value === 'Harbour');
  assert.equal(await page.evaluate(() => document.body.classList.contains('desktop')), true);
  const st = await projectState(page);
  assert.deepEqual(st, { name: 'Harbour', savedName: 'Harbour', dirty: false, field: 'Harbour', label: '', studio: true });
  assert.equal(await page.locator('#toast').textContent(), 'Opened Harbour');
  assert.equal(await page.evaluate(() => sessionStorage.getItem('ombrel.evt')), '1');
  const recent = await page.evaluate(() => JSON.parse(localStorage.getItem('ombrel.recent')));
  assert.deepEqual(recent, ['Harbour']);

  // After a reload the page asks only for events after the one it handled.
  const booted = page.waitForEvent('console', { predicate: (m) => m.text() === 'ombrel: booted' });
  const poll = page.waitForRequest((r) => r.url().includes('/api/app/events'));
  await page.reload();
  await booted;
  assert.equal(new URL((await poll).url()).searchParams.get('after'), '1');
  await nextFrames(page, 2);
  assert.equal((await projectState(page)).studio, false, 'the handled event is not opened again');
  assert.equal(await page.evaluate(() => document.getElementById('toast').classList.contains('show')), false);
});

bridgeTest('a file from another folder opens clean with its label; Save writes a copy into the projects folder and asks on a clash', {
  setup: (dirs) => {
    const elsewhere = path.join(dirs.base, 'elsewhere');
    fs.mkdirSync(elsewhere);
    fs.writeFileSync(path.join(elsewhere, 'Dune.brv'), projectText(30, 20));
    return [path.join(elsewhere, 'Dune.brv')];
  },
}, async (page, host, dirs) => {
  await page.waitForFunction(() => document.getElementById('projName').value === 'Dune');
  let st = await projectState(page);
  assert.deepEqual(st, { name: 'Dune', savedName: null, dirty: false, field: 'Dune', studio: true,
    label: '• from another folder: Save keeps a copy in your projects folder' });
  // Leaving it unchanged asks nothing.
  await page.click('#homeBtn');
  await page.waitForFunction(() => !document.getElementById('gallery').classList.contains('hidden'));
  assert.equal(await page.evaluate(() => document.getElementById('leaveDialog').open), false);

  // Opened again (a second launch) and saved: a copy lands in the projects folder.
  // (The name field still says Dune from before: wait for the studio to show the file again.)
  await secondLaunch(host, path.join(dirs.base, 'elsewhere', 'Dune.brv'));
  await page.waitForFunction(() => !document.getElementById('studio').classList.contains('hidden')
    && document.getElementById('projName').value === 'Dune');
  await page.keyboard.press('Control+s');
  await waitToast(page, 'Saved to');
  assert.ok(fs.existsSync(path.join(dirs.projects, 'Dune.brv')));
  assert.ok(fs.existsSync(path.join(dirs.base, 'elsewhere', 'Dune.brv')), 'the original stays where it was');
  st = await projectState(page);
  assert.equal(st.savedName, 'Dune');

  // Once more from the other folder: now the name is taken and the save asks.
  await secondLaunch(host, path.join(dirs.base, 'elsewhere', 'Dune.brv'));
  await page.waitForFunction(() => window.__ombrel.state.state.doc?.savedName === null);
  const asked = [];
  page.once('dialog', (d) => { asked.push(d.message()); d.dismiss(); });
  const stored = fs.readFileSync(path.join(dirs.projects, 'Dune.brv'), 'utf8');
  await save(page);
  assert.deepEqual(asked, ['A project called “Dune” already exists in your projects folder. Replace it?']);
  assert.equal((await projectState(page)).savedName, null, 'not saved');
  assert.equal(fs.readFileSync(path.join(dirs.projects, 'Dune.brv'), 'utf8'), stored);
});

bridgeTest('files handed over while one is waiting are offered one after another, each with its own leave question', {}, async (page, host, dirs) => {
  const elsewhere = path.join(dirs.base, 'elsewhere');
  fs.mkdirSync(elsewhere);
  for (const n of ['A', 'B', 'C']) fs.writeFileSync(path.join(elsewhere, n + '.brv'), projectText());
  await newDoc(page, { name: 'Work', width: 40, height: 40 });
  for (const n of ['A', 'B']) await secondLaunch(host, path.join(elsewhere, n + '.brv'));

  // A: the dirty document asks; Cancel skips A.
  await leaveOpen(page);
  await page.click('#leaveCancel');
  // B: still dirty, asks again; Don't save opens B.
  await page.waitForFunction(() => document.getElementById('leaveDialog').open);
  assert.equal((await projectState(page)).name, 'Work');
  await page.click('#leaveDiscard');
  await page.waitForFunction(() => document.getElementById('projName').value === 'B');
  // B is changed, then C arrives: it asks too, and Don't save opens it.
  await makeDirty(page);
  await secondLaunch(host, path.join(elsewhere, 'C.brv'));
  await leaveOpen(page);
  await page.click('#leaveDiscard');
  await page.waitForFunction(() => document.getElementById('projName').value === 'C');
  assert.equal(await page.evaluate(() => sessionStorage.getItem('ombrel.evt')), '3');
});

bridgeTest('a file that cannot be read is told with its name', {}, async (page, host, dirs) => {
  const f = path.join(dirs.base, 'Broken.brv');
  fs.writeFileSync(f, 'this is not json');
  await secondLaunch(host, f);
  await page.waitForFunction(() => /^Couldn't open Broken: /.test(document.getElementById('toast').textContent));
  assert.equal((await projectState(page)).studio, false);
});

// A scripted desktop event queue in place of the host's, and a record of the page's answers.
function scriptedDesktop() {
  const queue = [];
  const posts = [];
  return {
    queue,
    posts,
    push(type) { queue.push({ id: queue.length + 1, type }); },
    async route(page) {
      await page.route('**/api/app/events**', async (route) => {
        const after = Number(new URL(route.request().url()).searchParams.get('after')) || 0;
        const deadline = Date.now() + 1500;
        while (Date.now() < deadline && !queue.some((e) => e.id > after)) await new Promise((r) => setTimeout(r, 30));
        await route.fulfill({ contentType: 'application/json', body: JSON.stringify({ events: queue.filter((e) => e.id > after) }) }).catch(() => {});
      });
      // An ack is recorded with the id of the close request it names.
      for (const what of ['ack', 'close-now']) {
        await page.route('**/api/app/' + what + '**', (r) => {
          const id = new URL(r.request().url()).searchParams.get('id');
          posts.push(id ? `${what} ${id}` : what);
          return r.fulfill({ contentType: 'application/json', body: '{"ok":true}' });
        });
      }
    },
  };
}

const desk = scriptedDesktop();
bridgeTest('close requests: clean closes at once, dirty asks, Cancel stays, a second request is only acknowledged', { route: (page) => desk.route(page) }, async (page) => {
  const waitPosts = (n) => page.waitForFunction(() => true).then(async () => {
    const until = Date.now() + 5000;
    while (desk.posts.length < n && Date.now() < until) await new Promise((r) => setTimeout(r, 30));
  });
  // In the gallery (no document): acknowledged and closed without a question.
  desk.push('close-request');
  await waitPosts(2);
  assert.deepEqual(desk.posts, ['ack 1', 'close-now']);

  // A dirty document: the Leave dialog; a second request meanwhile is only acknowledged.
  await newDoc(page, { name: 'Wet paint', width: 40, height: 40 });
  desk.posts.length = 0;
  desk.push('close-request');
  await leaveOpen(page);
  desk.push('close-request');
  await waitPosts(2);
  assert.deepEqual(desk.posts, ['ack 2', 'ack 3']);
  await page.click('#leaveCancel');
  await page.waitForFunction(() => !document.getElementById('leaveDialog').open);
  assert.equal((await projectState(page)).studio, true);

  // Again, Don't save: close-now. The answers come in order, so a close after
  // the Cancel or after the second request would stand before the next ack.
  desk.push('close-request');
  await waitPosts(3);
  assert.deepEqual(desk.posts.slice(0, 3), ['ack 2', 'ack 3', 'ack 4'], 'Cancel keeps the window');
  await leaveOpen(page);
  await page.click('#leaveDiscard');
  await waitPosts(4);
  assert.deepEqual(desk.posts, ['ack 2', 'ack 3', 'ack 4', 'close-now']);
});

test('in an ordinary browser (no desktop answer) the bridge does not start', async () => {
  browser ||= await launchBrowser();
  const host = await startHost();
  hosts.push(host);
  const page = await openPage(browser, null);
  let polls = 0;
  await page.route('**/api/app/info', (r) => r.fulfill({ status: 404, contentType: 'application/json', body: '{"error":"not found"}' }));
  page.on('request', (r) => { if (r.url().includes('/api/app/events')) polls += 1; });
  const booted = page.waitForEvent('console', { predicate: (m) => m.text() === 'ombrel: booted' });
  const info = page.waitForResponse((r) => r.url().includes('/api/app/info'));
  await page.goto(testURL(host.url));
  await booted;
  await info;
  await nextFrames(page, 2);   // the bridge has read the answer
  assert.equal(polls, 0);
  assert.equal(await page.evaluate(() => document.body.classList.contains('desktop')), false);
  await page.context().close();
});

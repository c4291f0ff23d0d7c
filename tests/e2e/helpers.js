// Shared harness of the browser tests: the real host in no-window mode with
// its own temporary HOME and XDG folders, Debian's Chromium through
// playwright-core, console and page errors, canvas pixels, pen input with
// pressure, and a screenshot of every failing test.

import { test, before, after } from 'node:test';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';

// Playwright is loaded as the CommonJS package it is: imported as an ES
// module, node first scans its 7 MB of script for the names it exports,
// about a quarter of a second of processor time in every test file's process.
export const { chromium } = createRequire(import.meta.url)('playwright-core');

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const HOST_BIN = process.env.OMBREL_BIN || path.join(ROOT, 'build/ombrel');
export const SHOTS = path.resolve(ROOT, process.env.OMBREL_SHOTS || 'build/test-shots');
// Chromium's headless shell: the same page engine without the full browser's
// own interface, which starts pages in about two thirds of the time and uses
// about two fifths less processor time per test. The full browser stands in
// where the shell is not installed.
const HEADLESS_SHELL = '/usr/bin/chromium-headless-shell';
export const CHROMIUM = process.env.OMBREL_CHROMIUM
  || (fs.existsSync(HEADLESS_SHELL) ? HEADLESS_SHELL : '/usr/bin/chromium');
export const CHROMIUM_ARGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];
const SERVING = /Ombrel is serving at ((http:\/\/127\.0\.0\.1:\d+\/)\?key=([0-9a-f]+))/;

// A file-system-safe name for a test title.
export function slug(text) {
  return String(text).toLowerCase().replace(/[^a-z0-9]+/g, '-').replace(/^-|-$/g, '').slice(0, 80) || 'shot';
}

// The test file running: the process's own script, or the file a lane of
// tests/e2e/run-files.js runs (a lane runs its files one at a time).
let testFile = process.argv[1] || 'e2e';
export function setTestFile(file) {
  testFile = file;
}

// The screenshot name of a failed test: the test file's name and the test's
// title, so that no two tests of the suite write the same file.
export function failedShotName(title) {
  const file = path.basename(testFile).replace(/\.test\.js$/, '');
  return `FAILED-${slug(file)}-${slug(title)}`;
}

// Makes the temporary HOME and XDG folders of one host run.
export function makeHome() {
  const base = fs.mkdtempSync(path.join(os.tmpdir(), 'ombrel-e2e-'));
  const dirs = {
    base,
    home: path.join(base, 'home'),
    config: path.join(base, 'config'),
    runtime: path.join(base, 'run'),
  };
  fs.mkdirSync(dirs.home, { recursive: true });
  fs.mkdirSync(dirs.config, { recursive: true });
  fs.mkdirSync(dirs.runtime, { recursive: true, mode: 0o700 });
  dirs.projects = path.join(dirs.home, 'Documents', 'Ombrel Projects');
  return dirs;
}

// Starts the host without a window and waits for its address.
// Returns {url, base, key, port, proc, dirs, output(), stop(), api()}: url is
// the printed address with the key (opening it lets the page use the API),
// base the server's root, key the API key.
export async function startHost({ args = [], env = {}, dirs = makeHome(), timeoutMs = 20000 } = {}) {
  if (!fs.existsSync(HOST_BIN)) throw new Error(`The host binary ${HOST_BIN} is missing: run "make build" first`);
  const childEnv = {
    ...process.env,
    HOME: dirs.home,
    XDG_CONFIG_HOME: dirs.config,
    XDG_RUNTIME_DIR: dirs.runtime,
    OMBREL_NO_WINDOW: '1',
    ...env,
  };
  delete childEnv.DISPLAY;
  delete childEnv.WAYLAND_DISPLAY;
  const proc = spawn(HOST_BIN, args, { env: childEnv, cwd: dirs.home, stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  let err = '';
  proc.stdout.setEncoding('utf8');
  proc.stderr.setEncoding('utf8');
  const served = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`The host did not report its address within ${timeoutMs} ms:\n${out}${err}`)), timeoutMs);
    proc.stdout.on('data', (d) => {
      out += d;
      const m = out.match(SERVING);
      if (m) { clearTimeout(timer); resolve(m); }
    });
    proc.stderr.on('data', (d) => { err += d; });
    proc.on('error', (e) => { clearTimeout(timer); reject(e); });
    proc.on('exit', (code, sig) => {
      clearTimeout(timer);
      reject(new Error(`The host ended before serving (code ${code}, signal ${sig}):\n${out}${err}`));
    });
  });
  const exited = new Promise((resolve) => proc.once('exit', resolve));
  const [, url, base, key] = served;
  return {
    url,
    base,
    key,
    port: Number(new URL(url).port),
    // A request to the host from node, with the API key (path like "/api/projects").
    api: (p, options = {}) => fetch(base + p.replace(/^\//, ''), {
      ...options, headers: { 'X-Ombrel-Key': key, ...options.headers },
    }),
    proc,
    dirs,
    output: () => out + err,
    // Ends the host (SIGTERM, then SIGKILL after 5 s) and removes its folders unless keep.
    async stop({ keep = false } = {}) {
      if (proc.exitCode === null && proc.signalCode === null) {
        proc.kill('SIGTERM');
        const t = setTimeout(() => proc.kill('SIGKILL'), 5000);
        await exited;
        clearTimeout(t);
      }
      if (!keep) fs.rmSync(dirs.base, { recursive: true, force: true });
    },
  };
}

// The browser a lane of tests/e2e/run-files.js launched for the files it
// runs, when there is one.
let laneBrowser = null;
export function shareBrowser(browser) {
  laneBrowser = browser;
}

// The browser of a test file: the lane's browser when the file runs in a lane
// (in this process: a connection to a browser of another process carried
// every message through one more process and cost every test about a tenth
// of a second of processor time), else headless Chromium launched for the
// file alone. Either way the file's
// contexts are its own, and closing the browser closes them.
export function launchBrowser() {
  if (laneBrowser) return Promise.resolve(fileBrowser(laneBrowser));
  return launchChromium();
}

// Headless Chromium with the tests' flags and a new empty user-data dir.
export function launchChromium() {
  return chromium.launch({ executablePath: CHROMIUM, headless: true, args: CHROMIUM_ARGS });
}

// A file's view of a shared browser: the contexts it makes through it are
// its own, and closing it closes them (not the browser), as closing a
// connection to a browser does.
function fileBrowser(browser) {
  const own = new Set();
  const newContext = async (options) => {
    const context = await browser.newContext(options);
    own.add(context);
    context.once('close', () => own.delete(context));
    return context;
  };
  const view = {
    newContext,
    async newPage(options) {
      const context = await newContext(options);
      const page = await context.newPage();
      page.once('close', () => context.close().catch(() => {}));
      return page;
    },
    contexts: () => [...own],
    async close() {
      await Promise.all([...own].map((c) => c.close().catch(() => {})));
    },
  };
  return new Proxy(browser, {
    get(target, prop) {
      if (Object.hasOwn(view, prop)) return view[prop];
      const value = Reflect.get(target, prop, target);
      return typeof value === 'function' ? value.bind(target) : value;
    },
  });
}

// The bytes of a finished download, read through the browser's connection
// (a shared browser's downloads are not files of the test's own).
export async function downloadBytes(download) {
  const chunks = [];
  for await (const chunk of await download.createReadStream()) chunks.push(chunk);
  return Buffer.concat(chunks);
}

// Collects console errors and uncaught page errors of a page into page.errors.
// It also keeps the page's file choosers handed to the test for the page's
// whole life: a test waiting for one would otherwise ask for them just
// before its click, by a message nobody answers, and a chooser opened before
// that took effect (seen with the shared browser under load) never reaches
// the test.
export function collectErrors(page) {
  page.on('filechooser', () => {});
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push('console: ' + m.text()); });
  page.on('pageerror', (e) => errors.push('page: ' + (e.stack || e.message)));
  page.errors = errors;
  return errors;
}

// The page's address with the query parameter that makes the page install
// its read-only test handle (window.__ombrel); other parameters are kept.
// With `modules` it is the page that loads its modules one by one instead of
// the bundled script, for a test that imports page modules itself and needs
// the page's own copies of them.
export function testURL(url, { modules = false } = {}) {
  const u = new URL(url);
  u.searchParams.set('test-handle', '');
  if (modules) u.searchParams.set('modules', '');
  return u.href;
}

const DEFAULT_VIEWPORT = { width: 1400, height: 860 };

// The browser contexts of the tests ask for reduced motion: the page then
// shows its toast, drawer and gallery cards at once instead of sliding and
// fading them, which spares the browser the frames in between (a toast's
// fade is about a tenth of a second of processor time). No test is about
// the motion itself.
function newTestContext(browser, { viewport = DEFAULT_VIEWPORT, colorScheme = 'light' } = {}) {
  return browser.newContext({ viewport, colorScheme, reducedMotion: 'reduce' });
}

// A new page in a new browser context (its own storage), errors collected,
// opened at url (with the test handle) and waiting until the page has booted.
export async function openPage(browser, url, { viewport = DEFAULT_VIEWPORT, colorScheme = 'light', waitBoot = true, modules = false } = {}) {
  const context = await newTestContext(browser, { viewport, colorScheme });
  return openPageIn(context, url, { viewport, colorScheme, waitBoot, modules });
}

// The same in a context that may already hold other pages.
export async function openPageIn(context, url, options = {}) {
  const page = await context.newPage();
  collectErrors(page);
  return loadPage(page, url, options);
}

// Notes on a page what of its input and emulation outlives a navigation, so
// that a page opened anew for the next test undoes only what a test changed
// (each change is a round trip, and a key let go is an event the page
// handles): the keys held down through page.keyboard, and the colour scheme
// last emulated.
function watchInput(page) {
  if (page.heldKeys) return;
  const held = new Set();
  const { keyboard } = page;
  const down = keyboard.down.bind(keyboard);
  const up = keyboard.up.bind(keyboard);
  keyboard.down = (key, ...rest) => { held.add(key); return down(key, ...rest); };
  keyboard.up = (key, ...rest) => { held.delete(key); return up(key, ...rest); };
  page.heldKeys = held;
  const emulateMedia = page.emulateMedia.bind(page);
  page.emulateMedia = async (options = {}) => {
    await emulateMedia(options);
    if ('colorScheme' in options) page.colorScheme = options.colorScheme;
  };
}

// Sizes a page, sets its colour scheme and, with a url, opens that address in
// it (with the test handle), waiting until the page has booted. The wait is
// generous because a loaded two-core machine has taken over 15 s to load the
// page; a page that never boots still fails.
export async function loadPage(page, url, { viewport = DEFAULT_VIEWPORT, colorScheme = 'light', waitBoot = true, modules = false } = {}) {
  watchInput(page);
  const size = page.viewportSize();
  if (size?.width !== viewport.width || size?.height !== viewport.height) await page.setViewportSize(viewport);
  if (page.colorScheme !== colorScheme) await page.emulateMedia({ colorScheme });
  if (waitBoot) page.booted = page.waitForEvent('console', { predicate: (m) => m.text() === 'ombrel: booted', timeout: 60000 });
  if (url) await page.goto(testURL(url, { modules }));
  if (waitBoot && url) await page.booted;
  return page;
}

// Saves a screenshot of the page into the shots folder; returns its path.
export async function saveShot(page, name) {
  fs.mkdirSync(SHOTS, { recursive: true });
  const file = path.join(SHOTS, name.endsWith('.png') ? name : name + '.png');
  await page.screenshot({ path: file });
  return file;
}

// Pixels read in the page cross to the test as a typed array, which goes as
// one block of bytes (a plain array goes number by number: seconds for a
// large layer); the tests get them as a plain array.
export function plainBytes(px) {
  return { ...px, data: Array.from(px.data) };
}

// The RGBA bytes of a rectangle of a canvas (canvas pixels), as a plain array.
export function canvasPixels(page, selector, x = 0, y = 0, w, h) {
  return page.evaluate(({ selector, x, y, w, h }) => {
    const c = document.querySelector(selector);
    if (!c) throw new Error('No canvas matches ' + selector);
    const ctx = c.getContext('2d');
    const d = ctx.getImageData(x, y, w ?? c.width - x, h ?? c.height - y);
    return { width: d.width, height: d.height, data: d.data };
  }, { selector, x, y, w, h }).then(plainBytes);
}

// The [r, g, b, a] of one canvas pixel.
export async function pixelAt(page, selector, x, y) {
  const { data } = await canvasPixels(page, selector, x, y, 1, 1);
  return data;
}

// The [r, g, b, a] of one window pixel as the screen shows it (everything
// composited, top layer included), read from a screenshot of that pixel.
export async function screenPixel(page, x, y) {
  const png = await page.screenshot({ clip: { x, y, width: 1, height: 1 } });
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = 1; c.height = 1;
    const ctx = c.getContext('2d');
    ctx.drawImage(img, 0, 0);
    return Array.from(ctx.getImageData(0, 0, 1, 1).data);
  }, png.toString('base64'));
}

// Arrow keys as the browser's input domain names them.
const ARROW_KEYS = {
  ArrowLeft: { key: 'ArrowLeft', code: 'ArrowLeft', windowsVirtualKeyCode: 37 },
  ArrowUp: { key: 'ArrowUp', code: 'ArrowUp', windowsVirtualKeyCode: 38 },
  ArrowRight: { key: 'ArrowRight', code: 'ArrowRight', windowsVirtualKeyCode: 39 },
  ArrowDown: { key: 'ArrowDown', code: 'ArrowDown', windowsVirtualKeyCode: 40 },
};

// Presses and releases each of a long run of arrow keys through the
// browser's input domain, sent one after another without waiting for the
// page to handle each (a thousand presses waited on one by one take
// seconds): the page gets them as real key events, in order.
export async function pressArrows(page, keys) {
  const cdp = await page.context().newCDPSession(page);
  const sent = [];
  for (const name of keys) {
    const key = ARROW_KEYS[name];
    if (!key) throw new Error(`Not an arrow key: ${name}`);
    sent.push(cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...key }));
    sent.push(cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key }));
  }
  await Promise.all(sent);
  await cdp.detach();
}

// Pen input with pressure through the browser's input domain: every event is
// a real pointer event with pointerType "pen" and the given force (0..1).
// Coordinates are window (CSS) pixels.
export async function pen(page) {
  const cdp = await page.context().newCDPSession(page);
  const send = (type, x, y, force, buttons) => cdp.send('Input.dispatchMouseEvent', {
    type, x, y, button: 'left', buttons, clickCount: type === 'mouseMoved' ? 0 : 1,
    pointerType: 'pen', force,
  });
  return {
    down: (x, y, force = 0.5) => send('mousePressed', x, y, force, 1),
    move: (x, y, force = 0.5) => send('mouseMoved', x, y, force, 1),
    hover: (x, y) => send('mouseMoved', x, y, 0, 0),
    // Moves through points [[x, y, force], ...] with the pen down, sent one
    // after another without waiting for the page to handle each: the page
    // gets them in order, several to a pointer event (its coalesced events)
    // when they come faster than its frames. For strokes whose timing is not
    // the subject.
    moves: (points) => Promise.all(points.map(([x, y, force = 0.5]) => send('mouseMoved', x, y, force, 1))),
    up: (x, y) => send('mouseReleased', x, y, 0, 0),
    // Draws through points [[x, y, force], ...]: a press at the first, moves, a release at the last.
    async stroke(points) {
      const [first, ...rest] = points;
      await this.down(first[0], first[1], first[2] ?? 0.5);
      for (const p of rest) await this.move(p[0], p[1], p[2] ?? 0.5);
      const last = points[points.length - 1];
      await this.up(last[0], last[1]);
    },
    detach: () => cdp.detach(),
  };
}

// One browser test file: a host and a browser for the whole file, a fresh page
// (own storage) per test, no console or page errors allowed unless the test
// says so, and a screenshot of the page when a test fails.
//   const s = e2eSuite();
//   s.test('does a thing', async (page, t) => { ... });
// Boots the page under Playwright's clock and stops the page's time, so it moves
// only when the test runs it. The pause is taken from the page's own clock: under
// load the page's time can be ahead of this process's by more than a second.
export async function bootWithPausedClock(page, url) {
  await page.clock.install();
  const booted = page.waitForEvent('console', (m) => m.text() === 'ombrel: booted');
  await page.goto(testURL(url));
  await booted;
  await page.clock.pauseAt(await page.evaluate(() => Date.now()) + 1000);
}

// One host and one browser for a test file. The tests share one browser
// context and, in it, one page: each test opens the page anew in it (a
// navigation, not a new page, which would start a new page process), with its
// stored preferences cleared, its request routes and listeners taken off, the
// mouse back at the corner and no key held, so nothing of one test reaches the
// next. A test that fails leaves its page behind: the next one gets a new page.
// A test that changes the page's own set-up for later loads (a script run at
// every load) asks for a page of its own with `ownPage`; one that changes the
// context itself (its clock, its permissions) asks for a context of its own
// with `ownContext`. `page` holds options for every test's page (a test's own
// `pageOptions` go over them).
export function e2eSuite({ host: hostOptions = {}, page: suitePageOptions = {} } = {}) {
  const ctx = { host: null, browser: null, shared: null, kept: null };
  before(async () => {
    ctx.host = await startHost(hostOptions);
    ctx.browser = await launchBrowser();
  });
  after(async () => {
    if (ctx.browser) await ctx.browser.close();
    if (ctx.host) await ctx.host.stop();
  });
  const sharedContext = async () => {
    ctx.shared ??= await newTestContext(ctx.browser);
    return ctx.shared;
  };
  // The shared page, opened anew for a test: the kept one when there is one,
  // else a new page in the shared context.
  const sharedPage = async (url, options) => {
    const page = ctx.kept;
    ctx.kept = null;
    if (!page || page.isClosed()) return openPageIn(await sharedContext(), url, options);
    collectErrors(page);
    return loadPage(page, url, options);
  };
  // Takes off what a test left on a page of the shared context and keeps the
  // page for the next test when `keep`, else closes it. A page that cannot be
  // cleared (it crashed or left the program) is closed with its context.
  const release = async (page, keep) => {
    try {
      if (keep) {
        // The page's input state outlives a navigation: a key or button a
        // test left down would reach the next test as held. Let go first,
        // so that whatever the old page stores on letting go is cleared too.
        for (const key of [...page.heldKeys]) await page.keyboard.up(key);
        await page.mouse.move(0, 0);
        await page.mouse.up();
      }
      await page.evaluate(() => { localStorage.clear(); sessionStorage.clear(); });
      if (!keep) {
        await page.close();
        return;
      }
      page.removeAllListeners();
      await page.unrouteAll({ behavior: 'ignoreErrors' });
      ctx.kept = page;
    } catch {
      await page.close().catch(() => {});
      const stale = ctx.shared;
      ctx.shared = null;
      await stale?.close().catch(() => {});
    }
  };
  ctx.test = (name, fn, { allowErrors = false, open = true, pageOptions = {}, ownContext = false, ownPage = false, ...testOptions } = {}) =>
    test(name, testOptions, async (t) => {
      const url = open ? ctx.host.url : null;
      const options = { ...suitePageOptions, ...pageOptions };
      const page = ownContext ? await openPage(ctx.browser, url, options)
        : ownPage || !open ? await openPageIn(await sharedContext(), url, options)
          : await sharedPage(url, options);
      let passed = false;
      try {
        await fn(page, t);
        if (!allowErrors && page.errors.length) throw new Error('The page reported errors:\n' + page.errors.join('\n'));
        passed = true;
      } catch (e) {
        try {
          const file = await saveShot(page, failedShotName(name));
          e.message += `\n(screenshot: ${file})`;
        } catch { /* the page may be gone */ }
        throw e;
      } finally {
        if (ownContext) await page.context().close();
        else await release(page, passed && open && !ownPage);
      }
    });
  return ctx;
}

// Painting in the real WebKitGTK window (on a virtual X display) beside
// headless Chromium, on the same A4 document of ten layers:
//  - a full render of the document;
//  - a Pen stroke of 240 moves at 120 Hz on the bottom, a middle and the top
//    layer: frames shown per second while it lasts, the commit from
//    release until the next frame is on screen, and the longest hold of the
//    page's thread in the 600 ms after it;
//  - a save's encoding of the document: its total time and the longest the
//    page's thread was held (the desktop's close request waits behind it).
// Goals: 30 frames a second or more, commits within 100 ms, no stall of the
// thread longer than 100 ms, in both engines.
// Run: make build && node bench/paint-window.bench.js   (needs Xvfb for the window)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { startHost, launchBrowser, openPage, makeHome } from '../tests/e2e/helpers.js';
import { goal } from './bench-stats.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const BODY = fs.readFileSync(path.join(here, 'paint-window.page.js'), 'utf8');
const BIN = process.env.OMBREL_BIN || path.join(here, '..', 'build', 'ombrel');
const LAYERS = 10;
const STEPS = [
  { what: 'setup', layers: LAYERS },
  { what: 'render' },
  ...[['bottom', 0], ['middle', LAYERS >> 1], ['top', LAYERS - 1]].map(([where, active]) => ({ what: 'stroke', where, active, moves: 240 })),
  { what: 'save' },
];

// Chromium: the body runs through page.evaluate.
async function inChromium(steps) {
  const host = await startHost();
  const browser = await launchBrowser();
  try {
    const page = await openPage(browser, host.url, { viewport: { width: 1400, height: 900 }, modules: true });
    const out = [];
    for (const params of steps) {
      out.push(await page.evaluate(({ body, params }) => new Function('params', `return (async () => {\n${body}\n})();`)(params), { body: BODY, params }));
    }
    return out;
  } finally {
    await browser.close();
    await host.stop();
  }
}

// The window: Ombrel on its own X display, the body run through its test
// hook (SIGUSR1 runs the file named by OMBREL_TEST_SCRIPT).
async function inWindow(steps) {
  const dirs = makeHome();
  const script = path.join(dirs.base, 'script.js');
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp'], { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const display = await new Promise((resolve, reject) => {
    let text = '';
    xvfb.stdio[3].on('data', (d) => { text += d; if (text.includes('\n')) resolve(':' + text.trim()); });
    xvfb.on('error', reject);
    xvfb.on('exit', (code) => reject(new Error(`Xvfb ended (code ${code})`)));
  });
  const env = {
    ...process.env, DISPLAY: display, HOME: dirs.home, XDG_CONFIG_HOME: dirs.config, XDG_RUNTIME_DIR: dirs.runtime,
    NO_AT_BRIDGE: '1', OMBREL_TEST_HOOKS: '1', OMBREL_TEST_SCRIPT: script, OMBREL_WEBVIEW_CONSOLE: '1',
  };
  delete env.WAYLAND_DISPLAY;
  delete env.OMBREL_NO_WINDOW;
  const proc = spawn(BIN, [], { env, cwd: dirs.home, stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  const waiters = [];
  const onData = (d) => {
    out += d;
    for (const w of [...waiters]) w();
  };
  proc.stdout.setEncoding('utf8').on('data', onData);
  proc.stderr.setEncoding('utf8').on('data', onData);
  const waitFor = (test, ms, what) => new Promise((resolve, reject) => {
    const check = () => {
      const v = test();
      if (v === undefined) return;
      clearTimeout(timer);
      waiters.splice(waiters.indexOf(check), 1);
      resolve(v);
    };
    const timer = setTimeout(() => { waiters.splice(waiters.indexOf(check), 1); reject(new Error(`${what}:\n${out.slice(-2000)}`)); }, ms);
    waiters.push(check);
    check();
  });
  try {
    await waitFor(() => (/ombrel: booted/.test(out) ? true : undefined), 60000, 'the window page did not boot');
    const results = [];
    for (const params of steps) {
      const seen = (out.match(/^ombrel: script .*$/gm) || []).length;
      fs.writeFileSync(script, `const params = ${JSON.stringify(params)};\n${BODY}`);
      proc.kill('SIGUSR1');
      const line = await waitFor(() => (out.match(/^ombrel: script .*$/gm) || [])[seen], 300000, `no answer to ${params.what}`);
      if (!line.startsWith('ombrel: script result ')) throw new Error(`${params.what} in the window: ${line}`);
      results.push(JSON.parse(line.slice('ombrel: script result '.length)));
    }
    return results;
  } finally {
    proc.kill('SIGKILL');
    xvfb.kill('SIGTERM');
    fs.rmSync(dirs.base, { recursive: true, force: true });
  }
}

const engines = [['Chromium', inChromium], ['WebKitGTK window', inWindow]];
for (const [name, run] of engines) {
  let r;
  try {
    r = await run(STEPS);
  } catch (err) {
    console.log(`${name}: did not run: ${err.message}`);
    goal(`${name} painting benchmark ran`, NaN, 0);
    continue;
  }
  const byStep = (what) => r.filter((_, i) => STEPS[i].what === what);
  console.log(`${name}, A4 (2480 x 3508) with ${LAYERS} layers`);
  console.log(`  full render ${byStep('render')[0].renderMs.toFixed(1)} ms`);
  byStep('stroke').forEach((s, i) => {
    const where = STEPS.filter((p) => p.what === 'stroke')[i].where;
    console.log(`  stroke on the ${where} layer: ${s.fps.toFixed(1)} frames/s (${s.frames} frames in ${s.strokeMs.toFixed(0)} ms, ${s.moves} moves), commit ${s.commitMs.toFixed(1)} ms, then held at most ${s.afterMs.toFixed(0)} ms`);
    goal(`${name}: time between frames during a stroke (30 a second), ${where} layer`, s.frames ? s.strokeMs / s.frames : NaN, 33.4, ' ms');
    goal(`${name}: stroke commit, ${where} layer`, s.commitMs, 100, ' ms');
    goal(`${name}: longest hold of the page after the commit, ${where} layer`, s.afterMs, 100, ' ms');
  });
  const save = byStep('save')[0];
  console.log(`  save encoding ${save.totalMs.toFixed(0)} ms for ${(save.bytes / 1e6).toFixed(1)} MB, longest stall ${save.longestStallMs.toFixed(1)} ms`);
  goal(`${name}: longest stall of the page during a save`, save.longestStallMs, 100, ' ms');
}

// One lane of tests/e2e/run-files.js: a node process that runs the browser
// test files it is handed one after another, each in this process under a
// suite named by its path (so a file's module is loaded once and the
// process, node's start and Playwright's loading are paid once per lane, not
// once per file). A file's own set-up (its host, HOME, browser connection
// and contexts) is made by its own hooks as in a process of its own, and
// closed by them before the next file starts. The lane renders each file's
// tests in TAP as they end and sends the text to the runner, then the
// file's counts. Started by run-files.js with this reporter:
//   node --test-reporter=<tests/e2e/lane-events.js> tests/e2e/lane.js

import { describe, after } from 'node:test';
import { tap } from 'node:test/reporters';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { onTestEvent } from './lane-events.js';
import { setTestFile, shareBrowser, launchChromium } from './helpers.js';

// The events of one file, handed to the TAP reporter as they come.
class EventQueue {
  #items = [];
  #wake = null;
  #ended = false;
  push(item) {
    this.#items.push(item);
    this.#wake?.();
  }
  end() {
    this.#ended = true;
    this.#wake?.();
  }
  async* [Symbol.asyncIterator]() {
    for (;;) {
      if (this.#items.length) yield this.#items.shift();
      else if (this.#ended) return;
      else await new Promise((resolve) => { this.#wake = resolve; });
      this.#wake = null;
    }
  }
}

// Errors thrown outside any test's own promise chain (a timer or listener
// left running): node's runner only notes them for the end of the process,
// so the lane fails the file that was running when they came.
const strays = [];
const noteStray = (e) => strays.push(e);
process.on('uncaughtException', noteStray);
process.on('unhandledRejection', noteStray);

const blankCounts = () => ({ tests: 0, suites: 0, pass: 0, fail: 0, cancelled: 0, skipped: 0, todo: 0 });

// What one ended test adds to the run's counts.
function count(counts, type, data) {
  if (data.details?.type === 'suite') counts.suites++;
  else {
    counts.tests++;
    if (data.skip !== undefined) counts.skipped++;
    else if (data.todo !== undefined) counts.todo++;
    else if (type === 'test:fail' && data.details?.error?.failureType === 'cancelledByParent') counts.cancelled++;
    else if (type === 'test:fail') counts.fail++;
    else counts.pass++;
  }
}

// Runs one file; resolves with its counts once its last event is rendered.
async function runFile(file) {
  const events = new EventQueue();
  const counts = blankCounts();
  let ended;
  const fileEnded = new Promise((resolve) => { ended = resolve; });
  onTestEvent(({ type, data }) => {
    events.push({ type, data });
    if (type !== 'test:pass' && type !== 'test:fail') return;
    if (data.nesting > 0) count(counts, type, data);
    else if (data.name === file) {
      counts.passed = type === 'test:pass';
      ended();
    }
  });
  const rendered = (async () => {
    let first = true;
    for await (const text of tap(events)) {
      // The TAP header is the runner's to print, once.
      if (first && text.startsWith('TAP version')) { first = false; continue; }
      first = false;
      process.send({ type: 'tap', text, counts });
    }
  })();
  setTestFile(file);
  strays.length = 0;
  describe(file, async () => {
    await import(pathToFileURL(path.resolve(file)).href);
    after(() => {
      if (!strays.length) return;
      const errors = strays.splice(0);
      throw new AggregateError(errors, `${errors.length} error(s) thrown outside the tests' own code while this file ran:\n`
        + errors.map((e) => String(e?.stack ?? e)).join('\n'));
    });
  });
  await fileEnded;
  events.end();
  await rendered;
  onTestEvent(null);
  return counts;
}

// Files come one at a time; the lane ends when told or when the runner is
// gone, taking with it whatever a file left running (its host, in this
// process group).
process.on('message', (message) => {
  if (message.type === 'run') {
    runFile(message.file).then((counts) => process.send({ type: 'done', file: message.file, counts }), (e) => {
      // The lane itself failed: its death fails the file.
      console.error(e);
      process.exit(70);
    });
  } else if (message.type === 'exit') browser.close().finally(() => process.exit(0));
});
process.on('disconnect', () => process.kill(-process.pid, 'SIGKILL'));
// One browser for the lane's files, driven from this process (see launchBrowser).
const browser = await launchChromium();
shareBrowser(browser);
process.send({ type: 'ready' });

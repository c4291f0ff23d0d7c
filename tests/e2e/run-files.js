// Runs browser test files in the order given (node's own command line sorts
// them by name), `OMBREL_E2E_JOBS` at a time (two by default), all of them
// connected to one headless browser started here for the whole run; each
// file makes its own contexts in it. Prints the tests in TAP, as `node
// --test` does when its output is a log, then each file's time as a TAP
// comment (what the order in scripts/run-e2e goes by), and fails when any
// test fails.
//   node tests/e2e/run-files.js a.test.js b.test.js ...
import { run } from 'node:test';
import { tap } from 'node:test/reporters';
import { chromium, CHROMIUM, CHROMIUM_ARGS } from './helpers.js';

const files = process.argv.slice(2);
const server = await chromium.launchServer({ executablePath: CHROMIUM, headless: true, args: CHROMIUM_ARGS });
process.env.OMBREL_BROWSER = server.wsEndpoint();
const stream = run({ files, concurrency: Number(process.env.OMBREL_E2E_JOBS) || 2 });
const fileTimes = [];
stream.on('test:fail', () => { process.exitCode = 1; });
// A file's own entry is the one named by the path it was given.
stream.on('test:complete', (t) => {
  if (t.nesting === 0 && files.includes(t.name)) fileTimes.push(`# ${(t.details.duration_ms / 1000).toFixed(1)} s ${t.name}`);
});
stream.on('end', () => server.close());
const report = stream.compose(tap);
report.pipe(process.stdout, { end: false });
report.on('end', () => process.stdout.write(`# time of each file, in the order they ended:\n${fileTimes.join('\n')}\n`));

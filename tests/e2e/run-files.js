// Runs browser test files in the order given (node's own command line sorts
// them by name) in `OMBREL_E2E_JOBS` lanes (two by default). A lane is one
// node process (tests/e2e/lane.js) with one headless browser of its own that
// runs the files it is handed one after another, each with its own host, HOME
// and browser contexts made and closed by the file's own hooks, so a file
// costs no process or browser start of its own. Prints the tests in TAP,
// each file's tests under its path and a file's block whole once the file
// has ended, then each file's time as a
// TAP comment (what the order in scripts/run-e2e goes by), and fails when
// any test fails. A file whose lane dies, or none of whose tests ends for
// `OMBREL_E2E_FILE_TIMEOUT` seconds (600 by default), fails; its lane is
// ended with what it started and a new lane takes the remaining files.
//   node tests/e2e/run-files.js a.test.js b.test.js ...
import { fork } from 'node:child_process';
import { fileURLToPath } from 'node:url';

const LANE = fileURLToPath(new URL('./lane.js', import.meta.url));
const LANE_EVENTS = fileURLToPath(new URL('./lane-events.js', import.meta.url));
const files = process.argv.slice(2);
const quietLimitS = Number(process.env.OMBREL_E2E_FILE_TIMEOUT) || 600;
const laneCount = Math.min(Number(process.env.OMBREL_E2E_JOBS) || 2, files.length);

const runStart = performance.now();
const queue = [...files];
const totals = { tests: 0, suites: 0, pass: 0, fail: 0, cancelled: 0, skipped: 0, todo: 0 };
const fileTimes = [];
const laneProcesses = new Set();
let printed = 0;

const yamlString = (text) => `'${String(text).replace(/'/g, "''").replace(/\n/g, ' ')}'`;

// Prints an ended file's block with the run's number on its own result line
// (a lane numbers only its own files), or, for a file that did not end, what
// it printed so far and a failed result line with the reason.
function printFile(run, ended, failure) {
  const counts = { ...Object.fromEntries(Object.keys(totals).map((k) => [k, 0])), ...ended };
  const number = ++printed;
  const seconds = (performance.now() - run.start) / 1000;
  let text = run.text;
  if (failure) {
    text += `not ok ${number} - ${run.file}\n  ---\n  duration_ms: ${(seconds * 1000).toFixed(0)}\n`
      + `  type: 'suite'\n  error: ${yamlString(failure)}\n  ...\n`;
    counts.tests++;
    counts.fail++;
  } else {
    text = text.replace(/^(not ok|ok) \d+ - /m, `$1 ${number} - `);
  }
  if (failure || !counts.passed) process.exitCode = 1;
  for (const key of Object.keys(totals)) totals[key] += counts[key];
  totals.suites++;
  process.stdout.write(text);
  fileTimes.push(`# ${seconds.toFixed(1)} s ${run.file}`);
}

// Starts a lane; resolves when it has ended and, if it ended with files
// left, when the lane that took them over has.
function startLane() {
  return new Promise((resolve) => {
    // Its own process group, so that ending it ends the hosts its file started.
    const lane = fork(LANE, [], {
      detached: true,
      stdio: ['ignore', 'pipe', 'pipe', 'ipc'],
      execArgv: [...process.execArgv, `--test-reporter=${LANE_EVENTS}`],
    });
    laneProcesses.add(lane);
    let run = null;
    let counts = null;
    let quiet = null;
    let failure = null;
    let ready = false;
    const watch = () => {
      clearTimeout(quiet);
      quiet = setTimeout(() => {
        failure = `none of its tests ended within ${quietLimitS} s (OMBREL_E2E_FILE_TIMEOUT)`;
        process.kill(-lane.pid, 'SIGKILL');
      }, quietLimitS * 1000);
    };
    const next = () => {
      const file = queue.shift();
      if (!file) { lane.send({ type: 'exit' }); return; }
      run = { file, text: '', start: performance.now() };
      counts = null;
      watch();
      lane.send({ type: 'run', file });
    };
    lane.on('message', (m) => {
      if (m.type === 'ready') { ready = true; next(); }
      else if (m.type === 'tap') { run.text += m.text; counts = m.counts; watch(); }
      else if (m.type === 'done') {
        clearTimeout(quiet);
        printFile(run, m.counts);
        run = null;
        next();
      }
    });
    // What the tests write goes with the file running, as TAP comments.
    const comment = (chunk) => {
      const text = String(chunk).replace(/\n$/, '').replace(/^/gm, '# ') + '\n';
      if (run) run.text += text;
      else process.stderr.write(chunk);
    };
    lane.stdout.on('data', comment);
    lane.stderr.on('data', comment);
    lane.on('exit', (code, signal) => {
      clearTimeout(quiet);
      laneProcesses.delete(lane);
      // What a lane that died left running (a host) goes with it.
      try { process.kill(-lane.pid, 'SIGKILL'); } catch { /* nothing left */ }
      if (run) {
        printFile(run, { ...counts, passed: false },
          failure ?? `its lane's process ended (code ${code}, signal ${signal}) while it ran`);
      }
      if (!ready) {
        // A lane that cannot start would fail the same way for every file.
        for (const file of queue.splice(0)) printFile({ file, text: '', start: performance.now() }, {}, `no lane could start (code ${code}, signal ${signal})`);
      }
      resolve(queue.length ? startLane() : undefined);
    });
  });
}

const stopAll = (code) => {
  for (const lane of laneProcesses) {
    try { process.kill(-lane.pid, 'SIGKILL'); } catch { /* already gone */ }
  }
  process.exit(code);
};
process.on('SIGINT', () => stopAll(130));
process.on('SIGTERM', () => stopAll(143));

process.stdout.write('TAP version 13\n');
await Promise.all(Array.from({ length: laneCount }, startLane));
const summary = { ...totals, duration_ms: (performance.now() - runStart).toFixed(0) };
process.stdout.write(`1..${printed}\n${Object.entries(summary).map(([k, v]) => `# ${k} ${v}`).join('\n')}\n`
  + `# time of each file, in the order they ended:\n${fileTimes.join('\n')}\n`);

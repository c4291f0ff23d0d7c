// Page boot in headless Chromium against the real host: from navigation to
// the page's "booted" message, for a first visit (empty cache) and for the
// next visit in the same browser profile (page files kept and revalidated).
// Prints median milliseconds, the number of page file requests and how many
// of them only asked whether the kept copy is still current.
// Run: make build && node bench/page-boot.bench.js   (OMBREL_BIN picks the host)
import { startHost, launchBrowser } from '../tests/e2e/helpers.js';

const RUNS = Number(process.env.BENCH_RUNS) || 9;

function median(xs) {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

// Opens url in page and waits for the boot message; returns ms and the page
// files asked for, and how many of those were asked for with the validator
// (If-None-Match: the host answers 304 without the bytes when nothing changed;
// the browser reports those to the page as its kept 200).
async function boot(page, url) {
  const asked = [];
  const onResponse = (r) => {
    if (!new URL(r.url()).pathname.startsWith('/api/')) asked.push(r.request().allHeaders());
  };
  page.on('response', onResponse);
  const booted = page.waitForEvent('console', { predicate: (m) => m.text() === 'ombrel: booted', timeout: 60000 });
  const t0 = performance.now();
  await page.goto(url);
  await booted;
  const ms = performance.now() - t0;
  page.off('response', onResponse);
  const headers = await Promise.all(asked);
  return { ms, files: headers.length, revalidated: headers.filter((h) => 'if-none-match' in h).length };
}

const host = await startHost();
const browser = await launchBrowser();
try {
  const first = [];
  const again = [];
  for (let i = 0; i < RUNS; i++) {
    const context = await browser.newContext({ viewport: { width: 1400, height: 860 } });
    const page = await context.newPage();
    first.push(await boot(page, host.url));
    const next = await context.newPage();
    again.push(await boot(next, host.url));
    await context.close();
  }
  for (const [label, runs] of [['first visit', first], ['next visit', again]]) {
    const last = runs.at(-1);
    console.log(`${label}: median ${median(runs.map((r) => r.ms)).toFixed(0)} ms to booted over ${RUNS} runs; `
      + `${last.files} page file requests, ${last.revalidated} of them revalidated`);
  }
} finally {
  await browser.close();
  await host.stop();
}

// The page's side of png-worker.js: workers, started on first use, that
// turn a canvas into a Blob of its PNG data URL's text and a layer's data
// URL into a bitmap. Where no worker can be started (or one fails to load),
// these answer null and the caller does the work on the page.
let workers = null; // null: not tried yet; false: not available
let nextId = 1;
let turn = 0;
const waiting = new Map();

// Ends every waiting job with an error and gives up on the workers.
function fail(message) {
  workers = false;
  for (const { reject } of waiting.values()) reject(new Error(message));
  waiting.clear();
}

// One worker per core, two at most: decoding a project's layers uses both.
function pool() {
  if (workers === null) {
    try {
      if (typeof Worker !== 'function') throw new Error('no worker');
      const n = Math.max(1, Math.min(2, navigator.hardwareConcurrency || 1));
      workers = Array.from({ length: n }, () => {
        // From the page's address, not this module's: the page's scripts may
        // come as one bundled file from another folder.
        const w = new Worker(new URL('js/core/png-worker.js', document.baseURI), { type: 'module' });
        w.onmessage = (e) => {
          const job = waiting.get(e.data.id);
          if (!job) return;
          waiting.delete(e.data.id);
          if (e.data.error) job.reject(new Error(e.data.error));
          else job.resolve(e.data.bitmap ?? { blob: e.data.blob, small: e.data.small ?? null });
        };
        w.onerror = () => fail('the picture worker stopped');
        return w;
      });
    } catch {
      workers = false;
    }
  }
  return workers || null;
}

// The next worker in turn, or null.
function nextWorker() {
  const all = pool();
  return all ? all[turn++ % all.length] : null;
}

// An ImageBitmap of a layer's base64 data URL, read and decoded off the
// page's thread; null when no worker is available.
export function decodeInWorker(url) {
  const w = nextWorker();
  if (!w) return null;
  const id = nextId++;
  const done = new Promise((resolve, reject) => waiting.set(id, { resolve, reject }));
  w.postMessage({ id, decode: url });
  return done;
}

const FIRST_BAND_PIXELS = 1 << 16; // pixels copied to the worker in the first step
const MAX_BAND_PIXELS = 1 << 18;   // and at most in any step
const BAND_MS = 6; // the time a band's read aims at

// The rows of the next band: sized by how long the last read of `rows` rows
// took, as reading a layer's rows costs very different times by engine,
// canvas and load; it grows at most twofold a step.
export function nextBandRows(rows, ms, width) {
  const most = Math.max(1, Math.floor(MAX_BAND_PIXELS / Math.max(1, width)));
  const fit = Math.floor(rows * BAND_MS / Math.max(ms, 0.1));
  return Math.max(1, Math.min(most, rows * 2, fit));
}

// {blob, small}: a Blob of the PNG data URL of a canvas's pixels, encoded
// off the page's thread, and with `small` ({w, h}) the pixels shrunk to
// that size as an ImageBitmap where the worker could make it (else null).
// The pixels are handed over in bands (see nextBandRows) with `pause()`
// awaited between them. With `script` the worker encodes them with the
// script encoder (for engines without an encoder of their own there), else
// with the engine's.
// Null when no worker is available.
export async function encodeInWorker(canvas, pause, { script = false, small = null } = {}) {
  const w = nextWorker();
  if (!w) return null;
  const { width, height } = canvas;
  const id = nextId++;
  let failed = false;
  const done = new Promise((resolve, reject) => waiting.set(id, { resolve, reject }));
  done.catch(() => { failed = true; }); // no more bands for a job that failed
  w.postMessage({ id, width, height, script, small });
  let band = Math.max(1, Math.floor(FIRST_BAND_PIXELS / Math.max(1, width)));
  const ctx = canvas.getContext('2d');
  try {
    for (let y = 0; y < height && !failed;) {
      const count = Math.min(band, height - y);
      const t = performance.now();
      const rows = ctx.getImageData(0, y, width, count).data;
      band = nextBandRows(count, performance.now() - t, width);
      w.postMessage({ id, y, rows }, [rows.buffer]);
      y += count;
      await pause();
    }
  } catch (err) {
    waiting.delete(id);
    w.postMessage({ id, cancel: true });
    throw err;
  }
  if (!failed) w.postMessage({ id, end: true });
  return done;
}

// The page's side of png-worker.js: one worker, started on first use, that
// turns a canvas into a Blob of its PNG data URL's text. Where no worker can
// be started (or it fails to load), encodeInWorker answers null and the
// caller encodes on the page.
let worker = null; // null: not tried yet; false: not available
let nextId = 1;
const waiting = new Map();

// Ends every waiting encode with an error and gives up on the worker.
function fail(message) {
  worker = false;
  for (const { reject } of waiting.values()) reject(new Error(message));
  waiting.clear();
}

function encoder() {
  if (worker === null) {
    try {
      if (typeof Worker !== 'function' || typeof OffscreenCanvas !== 'function') throw new Error('no worker');
      worker = new Worker(new URL('./png-worker.js', import.meta.url));
      worker.onmessage = (e) => {
        const w = waiting.get(e.data.id);
        if (!w) return;
        waiting.delete(e.data.id);
        if (e.data.error) w.reject(new Error(e.data.error));
        else w.resolve(e.data.blob);
      };
      worker.onerror = () => fail('the picture encoder stopped');
    } catch {
      worker = false;
    }
  }
  return worker || null;
}

const BAND_PIXELS = 1 << 19; // pixels copied to the worker per step

// A Blob of the PNG data URL of a canvas's pixels, encoded off the page's
// thread; the pixels are handed over in bands with `pause()` awaited between
// them. Null when no worker is available.
export async function encodeInWorker(canvas, pause) {
  const w = encoder();
  if (!w) return null;
  const { width, height } = canvas;
  const id = nextId++;
  const done = new Promise((resolve, reject) => waiting.set(id, { resolve, reject }));
  w.postMessage({ id, width, height });
  const band = Math.max(1, Math.floor(BAND_PIXELS / Math.max(1, width)));
  const ctx = canvas.getContext('2d');
  try {
    for (let y = 0; y < height; y += band) {
      const rows = ctx.getImageData(0, y, width, Math.min(band, height - y)).data;
      w.postMessage({ id, y, rows }, [rows.buffer]);
      await pause();
    }
  } catch (err) {
    waiting.delete(id);
    throw err;
  }
  w.postMessage({ id, end: true });
  return done;
}

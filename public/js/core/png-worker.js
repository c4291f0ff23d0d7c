// Encodes layer pictures as PNG data URLs off the page's thread. The page
// sends {id, width, height, script, small}, then the picture in bands of
// straight RGBA rows {id, y, rows}, then {id, end: true} (or {id, cancel:
// true}); the worker answers {id, blob, small} (a Blob of the data URL's
// text, and with `small` {w, h} the picture shrunk to that size as an
// ImageBitmap where it drew the picture into a canvas, else null) or
// {id, error}.
// Reading a large canvas in one piece holds the page's thread, so the page
// copies a band at a time, and the encoding and the base64 text are made
// here. With `script` the rows go to the script encoder as they arrive
// (the engine's deflate, no canvas: the colours are stored exactly as read);
// without it they are drawn into a canvas for the engine's own encoder.
// It also decodes a layer's data URL {id, decode} into an ImageBitmap,
// answered as {id, bitmap}: the base64 text and the picture are both read
// here rather than on the page.
import { encodePNG } from './png-encode.js';
import { rowBands } from './row-bands.js';
import { shrinkToBitmap } from './worker-shrink.js';

const jobs = new Map();

// The bytes of a base64 data URL.
function urlBytes(url) {
  const comma = url.indexOf(',');
  if (comma < 0 || !/;base64$/i.test(url.slice(0, comma))) throw new Error('not a base64 data URL');
  const text = url.slice(comma + 1);
  if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(text);
  const bin = atob(text);
  const bytes = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
  return bytes;
}

// Bands drawn into a canvas, encoded by the engine at the end; shrunk
// there too when asked, as a shrink on the page first scales the whole
// picture down in one step that holds the page's thread.
function canvasJob(width, height, small) {
  const c = new OffscreenCanvas(width, height);
  const ctx = c.getContext('2d');
  return {
    add: (y, rows) => ctx.putImageData(new ImageData(rows, width, rows.length / 4 / width), 0, y),
    finish: () => c.convertToBlob({ type: 'image/png' }),
    shrunk: () => (small ? shrinkToBitmap(c, small) : null),
    cancel() {},
  };
}

// Bands encoded by the script encoder while they arrive.
function scriptJob(width, height) {
  const rows = rowBands(width);
  const png = encodePNG(width, height, (y, count) => rows.read(y, count), { pause: async () => {} });
  png.catch(() => {}); // answered by finish
  return {
    add: (y, band) => rows.add(y, band),
    finish: async () => new Blob([await png], { type: 'image/png' }),
    shrunk: () => null,
    cancel: () => rows.fail(new Error('the encoding was cancelled')),
  };
}

self.onmessage = async (e) => {
  const { id } = e.data;
  try {
    if (e.data.decode !== undefined) {
      const bitmap = await createImageBitmap(new Blob([urlBytes(e.data.decode)]));
      self.postMessage({ id, bitmap }, [bitmap]);
      return;
    }
    if (e.data.width !== undefined) {
      jobs.set(id, e.data.script ? scriptJob(e.data.width, e.data.height) : canvasJob(e.data.width, e.data.height, e.data.small));
      return;
    }
    const job = jobs.get(id);
    if (!job) return; // it failed already and said so
    if (e.data.rows) {
      job.add(e.data.y, e.data.rows);
      return;
    }
    jobs.delete(id);
    if (e.data.cancel) {
      job.cancel();
      return;
    }
    const png = await job.finish();
    const url = new FileReaderSync().readAsDataURL(png);
    const small = job.shrunk();
    self.postMessage({ id, blob: new Blob([url]), small }, small ? [small] : []);
  } catch (err) {
    jobs.get(id)?.cancel();
    jobs.delete(id);
    self.postMessage({ id, error: String((err && err.message) || err) });
  }
};

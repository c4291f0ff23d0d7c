// Reads one project file away from the page's thread: fetches it (or reads a
// picked file), splits it as it arrives into its structure and its layer
// pictures (core/project-scan.js; an answer the host split already is taken
// whole as a Blob and sliced by core/project-parts.js), and decodes each
// picture once its bytes are in, at most DECODING of them ahead of the page
// taking them. The page sends {source, nonce, prefix, helper} (source: a URL
// or a Blob; helper: whether a second worker decodes pictures too); the
// worker answers, in this order:
//   {progress: fraction of the bytes read}, one or more times;
//   {picture: n, bitmap, png, small} (png: the picture's bytes as a Blob
//   when it is a PNG, else null; small: the picture shrunk to the size of
//   a project's thumbnail, or null) or, where the engine could not decode
//   it here,
//   {picture: n, blob} (blob: its bytes, typed), or
//   {delegate: n, blob}: a picture for the helper, one for each picture;
//   {data, mark} the parsed structure, its pictures as markers (made with
//   `mark`: the nonce, or the host's mark for an answer in parts), after
//   every picture;
// or {fail: message, status} at the first fault, or {unsupported: true}
// where this engine cannot decode pictures in a worker. The page answers
// each picture with {drawn: n} once it has taken it (from either worker).
// The helper is this script too: sent {picture: n, blob} it answers as the
// reader answers a picture. Each picture is a Blob from the moment it is
// found: a Blob goes to the helper or the page without its bytes.
import { projectScanner } from './project-scan.js';
import { partsOfBlob, PARTS_TYPE, PARTS_MARK_HEADER } from './project-parts.js';
import { thumbSize } from './project-format.js';
import { shrinkToBitmap } from './worker-shrink.js';

// The error text of a failed reply: its JSON "error", else its status.
async function replyError(res) {
  try {
    const body = JSON.parse(await res.text());
    if (body && typeof body.error === 'string' && body.error) return body.error;
  } catch {
    // not JSON: the status says it
  }
  return res.statusText || 'HTTP ' + res.status;
}

async function read({ source, nonce, prefix, helper = false }) {
  if (typeof createImageBitmap !== 'function' || typeof TextDecoder !== 'function') {
    self.postMessage({ unsupported: true });
    return;
  }
  let body, total;
  let mark = nonce;
  let whole = null; // an answer the host split into parts
  if (typeof source === 'string') {
    const res = await fetch(source);
    if (!res.ok) {
      self.postMessage({ fail: await replyError(res), status: res.status });
      return;
    }
    body = res.body;
    total = Number(res.headers.get('Content-Length')) || 0;
    if ((res.headers.get('Content-Type') || '').startsWith(PARTS_TYPE)) {
      // taken whole: the engine keeps it out of this process until a
      // picture's decoding reads it
      mark = res.headers.get(PARTS_MARK_HEADER) || '';
      whole = await res.blob();
      self.postMessage({ progress: 1 });
    }
  } else {
    body = source.stream();
    total = source.size;
  }
  // Decoding waits for a free place: a decode is mostly the taking of a
  // layer-sized block of fresh memory, and more of them at once than the
  // cores only crowd out the page's thread.
  const queue = [];
  let places = DECODING;
  const helped = new Set(); // pictures with the helper
  let left = 0; // pictures found and not yet drawn
  let reading = true; // more of the file to come
  let allDone = null;
  const done = new Promise((resolve) => { allDone = resolve; });
  const next = () => {
    while (places > 0 && queue.length) {
      places--;
      const { n, blob } = queue.shift();
      // the one of the two with fewer pictures in hand decodes it: what
      // follows a decode here (the shrink, the sending) then shares the
      // cores with the reading of the file instead of waiting behind it
      if (helper && helped.size < DECODING - places - 1 - helped.size) {
        helped.add(n);
        self.postMessage({ delegate: n, blob });
      } else {
        decodePicture(n, blob);
      }
    }
  };
  // a picture left the workers' hands: its place is free again
  const drawn = (n) => {
    helped.delete(n);
    places++;
    if (--left === 0 && reading === false) allDone();
    next();
  };
  pictureDrawn = drawn;
  const onPicture = (n, blob) => {
    left++;
    queue.push({ n, blob });
    next();
  };
  const text = whole ? await partsOfBlob(whole, { onPicture }) : await readScanned(body, total, nonce, onPicture);
  let data = null;
  try {
    if (text) data = JSON.parse(text);
  } catch (err) {
    self.postMessage({ fail: prefix + err.message });
    return;
  }
  reading = false;
  if (left > 0) await done;
  self.postMessage({ data, mark });
}

// Reads a project file's text as it arrives, telling the progress: resolves
// to its structure's text, each picture handed to onPicture(n, blob) as its
// bytes are in.
async function readScanned(body, total, nonce, onPicture) {
  const scanner = projectScanner({ nonce, onPicture: (n, type, blocks) => onPicture(n, new Blob(blocks, { type })) });
  const reader = body.getReader();
  let got = 0, told = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    scanner.feed(value);
    got += value.length;
    if (total && got - told >= total / 50) {
      told = got;
      self.postMessage({ progress: Math.min(1, got / total) });
    }
  }
  return scanner.finish();
}

// Decodes picture n (its bytes in a typed Blob) and sends it to the page:
// as a bitmap with its PNG's bytes and its shrunk copy, or as its bytes
// where it does not decode here.
function decodePicture(n, blob) {
  // a PNG's bytes are what a save of the unchanged layer writes again
  const png = blob.type === 'image/png' ? blob : null;
  // The engine's own colour handling: the PNGs this program writes hold no
  // colour space, so their pixels come out exactly as stored (one tagged
  // with a colour space shows as the browser shows it); asking to skip the
  // handling (colorSpaceConversion 'none') made Chromium copy every picture
  // once more after decoding it, about 0.15 s of an A4 layer.
  createImageBitmap(blob).then(
    async (bitmap) => {
      const small = await shrunk(bitmap);
      self.postMessage({ picture: n, bitmap, png, small }, small ? [bitmap, small] : [bitmap]);
    },
    () => self.postMessage({ picture: n, blob }),
  );
}

// A picture shrunk as a save shrinks a layer for the project's thumbnail,
// made here while the picture is at hand: a save of the unchanged layer
// then has it without scaling the whole layer on the page's thread. The
// engine resamples it as it makes a bitmap of that size: drawn into a small
// canvas instead, each new picture first had its mipmaps built, about
// 55 ms of an A4 layer. An engine that gives back another size has it drawn.
async function shrunk(bitmap) {
  const size = thumbSize(bitmap.width, bitmap.height);
  try {
    const small = await createImageBitmap(bitmap, { resizeWidth: size.w, resizeHeight: size.h, resizeQuality: 'high' });
    if (small.width === size.w && small.height === size.h) return small;
    small.close();
  } catch {
    // drawn below
  }
  return shrinkToBitmap(bitmap, size);
}

// Pictures being decoded, or sent and not yet taken by the page, at most.
const DECODING = 2;
// Called when the page says it has taken a picture.
let pictureDrawn = () => {};

self.onmessage = (e) => {
  if (e.data.drawn !== undefined) { pictureDrawn(e.data.drawn); return; }
  if (e.data.picture !== undefined) { decodePicture(e.data.picture, e.data.blob); return; }
  read(e.data).catch((err) => self.postMessage({ fail: String((err && err.message) || err) }));
};

// Reads one project file away from the page's thread: fetches it (or reads a
// picked file), splits it as it arrives into its structure and its layer
// pictures (core/project-scan.js), and decodes each picture as soon as its
// bytes are in, all of them at once. The page sends {source, nonce, prefix}
// (source: a URL or a Blob); the worker answers, in this order:
//   {progress: fraction of the bytes read}, many times;
//   {picture: n, bitmap} or, where the engine could not decode it here,
//   {picture: n, bytes, type}, one for each picture;
//   {data} the parsed structure, its pictures as markers, after every picture;
// or {fail: message, status} at the first fault, or {unsupported: true}
// where this engine cannot decode pictures in a worker.
import { projectScanner } from './project-scan.js';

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

async function read({ source, nonce, prefix }) {
  if (typeof createImageBitmap !== 'function' || typeof TextDecoder !== 'function') {
    self.postMessage({ unsupported: true });
    return;
  }
  let body, total;
  if (typeof source === 'string') {
    const res = await fetch(source);
    if (!res.ok) {
      self.postMessage({ fail: await replyError(res), status: res.status });
      return;
    }
    body = res.body;
    total = Number(res.headers.get('Content-Length')) || 0;
  } else {
    body = source.stream();
    total = source.size;
  }
  const decodes = [];
  const scanner = projectScanner({
    nonce,
    onPicture(n, type, bytes) {
      decodes.push(createImageBitmap(new Blob([bytes], { type }), { colorSpaceConversion: 'none' }).then(
        (bitmap) => self.postMessage({ picture: n, bitmap }, [bitmap]),
        () => self.postMessage({ picture: n, bytes, type }, [bytes.buffer]),
      ));
    },
  });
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
  const text = scanner.finish();
  let data = null;
  try {
    if (text) data = JSON.parse(text);
  } catch (err) {
    self.postMessage({ fail: prefix + err.message });
    return;
  }
  await Promise.all(decodes);
  self.postMessage({ data });
}

self.onmessage = (e) => {
  read(e.data).catch((err) => self.postMessage({ fail: String((err && err.message) || err) }));
};

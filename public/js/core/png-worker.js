// Encodes layer pictures as PNG data URLs off the page's thread. The page
// sends {id, width, height}, then the picture in bands of RGBA rows {id, y, rows}, then
// {id, end: true}; the worker answers {id, blob} (a Blob of the data URL's
// text) or {id, error}. The page's own asynchronous encoder holds its thread
// while it reads a large canvas in one piece; here the page copies a band at
// a time and the encoding and the base64 text are made away from it.
// It also decodes a layer's data URL {id, decode} into an ImageBitmap,
// answered as {id, bitmap}: the base64 text and the picture are both read
// here rather than on the page.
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

self.onmessage = async (e) => {
  const { id } = e.data;
  try {
    if (e.data.decode !== undefined) {
      const bitmap = await createImageBitmap(new Blob([urlBytes(e.data.decode)]), { colorSpaceConversion: 'none' });
      self.postMessage({ id, bitmap }, [bitmap]);
      return;
    }
    if (e.data.width !== undefined) {
      jobs.set(id, new OffscreenCanvas(e.data.width, e.data.height));
      return;
    }
    const c = jobs.get(id);
    if (e.data.rows) {
      const { rows, y } = e.data;
      c.getContext('2d').putImageData(new ImageData(rows, c.width, rows.length / 4 / c.width), 0, y);
      return;
    }
    jobs.delete(id);
    const png = await c.convertToBlob({ type: 'image/png' });
    const url = new FileReaderSync().readAsDataURL(png);
    self.postMessage({ id, blob: new Blob([url]) });
  } catch (err) {
    jobs.delete(id);
    self.postMessage({ id, error: String((err && err.message) || err) });
  }
};

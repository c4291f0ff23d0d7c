// The page's side of project-read-worker.js: a project file is fetched,
// split and its layer pictures decoded in a worker, so the page never holds
// the file's text; each decoded picture is kept as it arrives (with its
// PNG's bytes and its shrunk copy, which a save of the unchanged layer
// takes again), while the worker goes on with the next ones.
import { layerCanvas } from './document.js';
import { keepFor } from './layer-png.js';
import { decodeImage } from './canvas.js';
import { DIM_MAX } from './workflow-rules.js';
import { markedPicture } from './project-scan.js';
import { LAYER_UNREADABLE } from './project-format.js';

// A canvas holding a decoded picture (the picture itself when it is larger
// than any canvas may be; the document's size check refuses those files).
function pictureCanvas(img) {
  const w = img.width, h = img.height;
  if (!(w > 0 && h > 0 && w <= DIM_MAX && h <= DIM_MAX)) return img;
  const c = layerCanvas(w, h);
  c.getContext('2d').drawImage(img, 0, 0);
  img.close?.(); // a bitmap's memory goes at once
  return c;
}

// Reads a project file in a worker: `source` is a URL or a Blob; `prefix`
// comes before a JSON fault's message. Resolves to {data, picture(value)}:
// the parsed file, and for a layer's "png" value the promise of its
// picture, a decoded ImageBitmap or a canvas (null when the worker did not
// take that value out, which the caller then decodes itself); each picture
// is handed out once. Resolves to null where no
// worker can do it (the caller reads the file on the page); rejects with
// the fault's message. `progress(fraction)` follows the work.
// A second worker (the same script) decodes every other picture, so that
// what follows each decode is shared out over two threads.
export function readProjectFile(source, { prefix = '', progress = null } = {}) {
  let worker;
  let helper = null;
  try {
    if (typeof Worker !== 'function') return Promise.resolve(null);
    worker = startReader();
  } catch {
    return Promise.resolve(null);
  }
  try {
    helper = startReader();
  } catch {
    // one worker does it all
  }
  const nonce = Math.random().toString(36).slice(2) + Date.now().toString(36);
  const pictures = new Map();
  let read = 0, drawn = 0, shown = 0, heard = false;
  const say = () => {
    const f = (read + (pictures.size ? drawn / pictures.size : 0)) / 2;
    shown = Math.max(shown, f);
    progress?.(shown);
  };
  return new Promise((resolve, reject) => {
    const end = (fn, value) => {
      worker.terminate();
      helper?.terminate();
      fn(value);
    };
    worker.onerror = (e) => {
      e.preventDefault?.();
      if (heard) end(reject, new Error('the project reader stopped'));
      else end(resolve, null); // the worker did not start here: read on the page
    };
    if (helper) {
      helper.onerror = (e) => {
        e.preventDefault?.();
        end(reject, new Error('the project reader stopped'));
      };
      helper.onmessage = ({ data: m }) => { if (m.picture !== undefined) took(m); };
    }
    // a picture from either worker, kept as the promise of its pixels
    const took = (m) => {
      let made;
      if (m.bitmap) {
        if (m.png) keepFor(m.bitmap, 'file', 0, m.png);
        if (m.small) keepFor(m.bitmap, 'small', 0, m.small);
        made = Promise.resolve(m.bitmap);
      } else {
        // its bytes left the worker: the place is free at once
        worker.postMessage({ drawn: m.picture });
        made = decodeImage(m.blob, LAYER_UNREADABLE).then(pictureCanvas);
      }
      const drawing = made.finally(() => {
        drawn++;
        say();
        if (m.bitmap) worker.postMessage({ drawn: m.picture }); // taken: its place in the worker is free
      });
      drawing.catch(() => {}); // a fault is told by the layer that takes it
      pictures.set(m.picture, drawing);
    };
    worker.onmessage = ({ data: m }) => {
      heard = true;
      if (m.unsupported) return end(resolve, null);
      if (m.delegate !== undefined) {
        helper.postMessage({ picture: m.delegate, blob: m.blob });
        return undefined;
      }
      if (m.fail !== undefined) {
        const err = new Error(m.fail);
        if (m.status) err.status = m.status;
        return end(reject, err);
      }
      if (m.progress !== undefined) {
        read = m.progress;
        return say();
      }
      if (m.picture !== undefined) return took(m);
      read = 1;
      end(resolve, {
        data: m.data,
        picture: (value) => {
          const n = markedPicture(value, m.mark ?? nonce);
          if (n < 0) return null;
          const p = pictures.get(n);
          pictures.delete(n);
          return p ?? Promise.reject(new Error('the layer picture is missing'));
        },
        // pictures not handed out, dropped with their memory
        discard: () => pictures.forEach((p) => p.then((c) => c.close?.(), () => {})),
      });
      return undefined;
    };
    worker.postMessage({ source, nonce, prefix, helper: !!helper });
  });
}

// A project reader worker, from the page's address: the page's scripts may
// come bundled from another folder.
function startReader() {
  return new Worker(new URL('js/core/project-read-worker.js', document.baseURI), { type: 'module' });
}

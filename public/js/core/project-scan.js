// Splits a project file's bytes, as they arrive, into the JSON text of its
// structure and its layer pictures: the value of each "png" member that is
// a base64 data URL is taken out as the picture's bytes and a marker string
// stands in its place. The structure then parses with JSON.parse in a few
// milliseconds, and no picture ever becomes a long string. Anything else
// (escaped or short strings, pictures not in base64) stays in the text as
// it was, so the parsed result is what JSON.parse of the whole file gives
// with markers for the pictures taken out. Pure: no DOM, no worker.

const QUOTE = 34;
const BACKSLASH = 92;
const COLON = 58;
const EQUALS = 61;
const PNG_KEY = [112, 110, 103]; // "png"
const HEAD_MAX = 256; // bytes of a data URL searched for its ";base64,"
export const PICTURE_MIN = 512; // shorter data URLs stay in the text

const B64 = new Int8Array(256).fill(-1);
'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/'.split('').forEach((ch, i) => { B64[ch.charCodeAt(0)] = i; });

// The string standing for picture n in the parsed structure; `nonce` makes
// it one no file can hold by chance.
export function pictureMarker(nonce, n) {
  return `\u0000${nonce}:${n}`;
}

// The number of the picture a parsed value stands for, or -1.
export function markedPicture(value, nonce) {
  const head = `\u0000${nonce}:`;
  if (typeof value !== 'string' || !value.startsWith(head)) return -1;
  const n = Number(value.slice(head.length));
  return Number.isInteger(n) && n >= 0 ? n : -1;
}

// Whitespace JSON allows between tokens.
const blank = (c) => c === 32 || c === 9 || c === 10 || c === 13;

// The engine's own base64 decoder where it has one: many times faster than
// the loop below, which held the reader for most of its time. It writes
// into the room it is given, and says how much of the text it read.
const nativeBase64 = typeof Uint8Array.prototype.setFromBase64 === 'function'
  ? (text, out) => out.setFromBase64(text) : null;
// Characters the engine's decoder passes over but a plain base64 text never holds.
const SPACE = /[\t\n\f\r ]/;

// The bytes of the base64 text spread over `parts` (byte arrays) from byte
// `skip` of the first on, or null when it is not plain base64 (padding only
// at the end, nothing else between). `decode(text, out)` is the engine's
// decoder (writing into `out`, answering {read, written}, throwing on a
// fault), or null for the loop in script.
export function base64Bytes(parts, skip, length, decode = nativeBase64) {
  const out = new Uint8Array(Math.floor(((length - skip) * 3) / 4) + 3);
  if (decode) {
    // base64 is ASCII, which the UTF-8 decoder turns into text fastest;
    // anything else becomes characters the engine's decoder refuses
    const utf8 = new TextDecoder();
    const text = parts.map((p, i) => utf8.decode(i === 0 ? p.subarray(skip) : p)).join('');
    if (SPACE.test(text)) return null;
    try {
      const { read, written } = decode(text, out);
      return read === text.length ? out.subarray(0, written) : null;
    } catch {
      return null;
    }
  }
  let acc = 0, k = 0, o = 0, pad = 0;
  for (let p = 0; p < parts.length; p++) {
    const part = parts[p];
    for (let i = p === 0 ? skip : 0; i < part.length; i++) {
      const v = B64[part[i]];
      if (v < 0) {
        if (part[i] !== EQUALS) return null;
        pad++;
        continue;
      }
      if (pad) return null;
      acc = (acc << 6) | v;
      if (++k === 4) {
        out[o++] = acc >> 16;
        out[o++] = (acc >> 8) & 255;
        out[o++] = acc & 255;
        acc = 0;
        k = 0;
      }
    }
  }
  if (k === 1 || pad > 2 || (pad && (k + pad) % 4 !== 0)) return null;
  if (k === 2) out[o++] = acc >> 4;
  if (k === 3) {
    out[o++] = acc >> 10;
    out[o++] = (acc >> 2) & 255;
  }
  return out.subarray(0, o);
}

// A scanner of one file. `onPicture(n, type, bytes)` is called as each
// picture's string ends. feed(bytes) takes the file's next bytes;
// finish() returns the structure's JSON text.
export function projectScanner({ nonce, onPicture }) {
  const decoder = new TextDecoder();
  const text = [];
  let inString = false;
  let escaped = false;
  let taking = false; // the open string is a "png" value, kept aside
  let plain = true; // ...and holds no backslash
  let parts = [];
  let length = 0;
  let key = 0; // 1: the last string was "png"; 2: and a colon followed
  let keyBytes = 0; // bytes of the open string matching "png" so far (-1: not)
  let count = 0;

  const put = (bytes) => { if (bytes.length) text.push(decoder.decode(bytes, { stream: true })); };

  // The picture string kept aside ended: its bytes, or its text as it was.
  function closePicture() {
    const picture = plain && length >= PICTURE_MIN ? takePicture() : null;
    if (picture) {
      const n = count++;
      onPicture(n, picture.type, picture.bytes);
      text.push(JSON.stringify(pictureMarker(nonce, n)));
    } else {
      put(Uint8Array.of(QUOTE));
      for (const part of parts) put(part);
      put(Uint8Array.of(QUOTE));
    }
    parts = [];
    length = 0;
  }

  function takePicture() {
    const first = parts[0];
    let headText = '';
    for (let p = 0; p < parts.length && headText.length < HEAD_MAX; p++) {
      headText += String.fromCharCode(...parts[p].subarray(0, HEAD_MAX - headText.length));
    }
    const m = /^data:([^,;]*)(?:;[^,;]*)*;base64,/i.exec(headText);
    if (!m) return null;
    // the comma may lie beyond the first part only for tiny parts: join them
    const joined = m[0].length > first.length ? [concat(parts)] : parts;
    const bytes = base64Bytes(joined, m[0].length, length);
    return bytes && { type: m[1] || 'application/octet-stream', bytes };
  }

  function feed(chunk) {
    let i = 0;
    const n = chunk.length;
    while (i < n) {
      if (!inString) {
        let j = i;
        for (; j < n && chunk[j] !== QUOTE; j++) {
          const c = chunk[j];
          if (key === 1 && c === COLON) key = 2;
          else if (!blank(c)) key = 0;
        }
        put(chunk.subarray(i, j));
        if (j === n) return;
        inString = true;
        escaped = false;
        taking = key === 2;
        plain = true;
        keyBytes = 0;
        key = 0;
        if (!taking) put(chunk.subarray(j, j + 1));
        i = j + 1;
        continue;
      }
      // inside a string: up to its closing quote, minding escapes
      let j = i;
      if (taking) {
        // plain base64 holds no backslash: the quote ends it
        const q = escaped ? -1 : chunk.indexOf(QUOTE, i);
        const end = q < 0 ? n : q;
        if (!escaped && chunk.subarray(i, end).indexOf(BACKSLASH) < 0) j = end;
        for (; j < n; j++) {
          const c = chunk[j];
          if (escaped) escaped = false;
          else if (c === BACKSLASH) { escaped = true; plain = false; }
          else if (c === QUOTE) break;
        }
        if (j > i) { parts.push(chunk.subarray(i, j)); length += j - i; }
        if (j === n) return;
        inString = false;
        closePicture();
        i = j + 1;
        continue;
      }
      for (; j < n; j++) {
        const c = chunk[j];
        if (escaped) { escaped = false; keyBytes = -1; continue; }
        if (c === BACKSLASH) { escaped = true; keyBytes = -1; continue; }
        if (c === QUOTE) break;
        keyBytes = keyBytes >= 0 && keyBytes < 3 && c === PNG_KEY[keyBytes] ? keyBytes + 1 : -1;
      }
      if (j === n) { put(chunk.subarray(i, n)); return; }
      put(chunk.subarray(i, j + 1));
      inString = false;
      key = keyBytes === 3 ? 1 : 0;
      i = j + 1;
    }
  }

  function finish() {
    // a file that ends inside a picture's string leaves it open, as it was
    if (inString && taking) {
      put(Uint8Array.of(QUOTE));
      for (const part of parts) put(part);
    }
    text.push(decoder.decode());
    return text.join('');
  }

  return { feed, finish };
}

function concat(parts) {
  const out = new Uint8Array(parts.reduce((s, p) => s + p.length, 0));
  let o = 0;
  for (const p of parts) { out.set(p, o); o += p.length; }
  return out;
}

// Splits a project file's bytes, as they arrive, into the JSON text of its
// structure and its layer pictures: the value of each "png" member that is
// a base64 data URL is taken out as the picture's bytes and a marker string
// stands in its place. The structure then parses with JSON.parse in a few
// milliseconds, and no picture ever becomes a long string. Anything else
// (escaped or short strings, pictures not in base64) stays in the text as
// it was, so the parsed result is what JSON.parse of the whole file gives
// with markers for the pictures taken out. Pure: no DOM, no worker.
import { base64Stream } from './base64-stream.js';

const QUOTE = 34;
const BACKSLASH = 92;
const COLON = 58;
const PNG_KEY = [112, 110, 103]; // "png"
const HEAD_MAX = 256; // bytes of a data URL searched for its ";base64,"
export const PICTURE_MIN = 512; // shorter data URLs stay in the text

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

// A scanner of one file. `onPicture(n, type, blocks)` is called as each
// picture's string ends, with its bytes in blocks (see base64Stream). feed(bytes) takes the file's next bytes;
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

  // The head of the picture string kept aside: undefined until its first
  // HEAD_MAX bytes are in, then its data URL's type, or null when it is not
  // a base64 data URL. Its base64 is decoded as it arrives from then on.
  let head;
  let bytes = null;

  function takeHead() {
    let headText = '';
    for (let p = 0; p < parts.length && headText.length < HEAD_MAX; p++) {
      headText += String.fromCharCode(...parts[p].subarray(0, HEAD_MAX - headText.length));
    }
    const m = /^data:([^,;]*)(?:;[^,;]*)*;base64,/i.exec(headText);
    head = m ? m[1] || 'application/octet-stream' : null;
    if (!m) return;
    bytes = base64Stream();
    let skip = m[0].length;
    for (const part of parts) {
      if (skip < part.length) bytes.push(skip ? part.subarray(skip) : part);
      skip = Math.max(0, skip - part.length);
    }
  }

  // The next piece of the picture string kept aside.
  function takePart(part) {
    parts.push(part);
    length += part.length;
    if (!plain) bytes = null;
    else if (head === undefined) { if (length >= HEAD_MAX) takeHead(); }
    else if (bytes) bytes.push(part);
  }

  // The picture string kept aside ended: its bytes, or its text as it was.
  function closePicture() {
    if (plain && length >= PICTURE_MIN && head === undefined) takeHead();
    const picture = plain && length >= PICTURE_MIN && bytes ? bytes.end() : null;
    if (picture) {
      const n = count++;
      onPicture(n, head, picture);
      text.push(JSON.stringify(pictureMarker(nonce, n)));
    } else {
      put(Uint8Array.of(QUOTE));
      for (const part of parts) put(part);
      put(Uint8Array.of(QUOTE));
    }
    parts = [];
    length = 0;
    head = undefined;
    bytes = null;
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
        if (j > i) takePart(chunk.subarray(i, j));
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

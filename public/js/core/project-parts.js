// Reads a stored project as the host hands it out split into parts
// (/api/project/parts), as the bytes arrive: one frame per layer picture
// with its bytes, then a frame with the project's JSON text, in which marks
// stand for the pictures. The pictures come as bytes, so there is no base64
// to decode and a quarter less to download. Pure: no DOM, no worker.

// The content type of an answer in parts.
export const PARTS_TYPE = 'application/vnd.ombrel.project-parts';
// The header naming the mark of the pictures in the structure.
export const PARTS_MARK_HEADER = 'X-Ombrel-Mark';

const PICTURE = 80; // "P"
const STRUCTURE = 83; // "S"
// A frame's head: its kind, its type's length, its data's length (four
// bytes, little-endian); its type follows.
const HEAD = 6;

// A reader of one answer, with the same shape as a project scanner:
// `onPicture(n, type, blocks)` is called as each picture's bytes are in
// (blocks: one Uint8Array holding only them, free to be transferred);
// feed(bytes) takes the answer's next bytes; finish() returns the
// structure's JSON text, or throws when the answer was cut short or is not
// made of frames.
export function partsReader({ onPicture }) {
  const head = new Uint8Array(HEAD + 255);
  let headGot = 0;
  let headLength = HEAD;
  let frame = null; // the frame being filled: {kind, type, data, got}
  let count = 0;
  let structure = null;

  const broken = () => new Error('the project arrived damaged');

  function close() {
    const { kind, type, data } = frame;
    frame = null;
    if (kind === PICTURE && structure === null) onPicture(count++, type, [data]);
    else if (kind === STRUCTURE && structure === null) structure = new TextDecoder().decode(data);
    else throw broken();
  }

  function feed(chunk) {
    let i = 0;
    while (i < chunk.length) {
      if (!frame) {
        const take = Math.min(headLength - headGot, chunk.length - i);
        head.set(chunk.subarray(i, i + take), headGot);
        headGot += take;
        i += take;
        if (headGot === HEAD) headLength = HEAD + head[1];
        if (headGot < headLength) continue;
        const length = head[2] + head[3] * 0x100 + head[4] * 0x10000 + head[5] * 0x1000000;
        const type = String.fromCharCode(...head.subarray(HEAD, headLength));
        frame = { kind: head[0], type, data: new Uint8Array(length), got: 0 };
        headGot = 0;
        headLength = HEAD;
      } else {
        const take = Math.min(frame.data.length - frame.got, chunk.length - i);
        frame.data.set(chunk.subarray(i, i + take), frame.got);
        frame.got += take;
        i += take;
      }
      if (frame.got === frame.data.length) close();
    }
  }

  function finish() {
    if (frame || headGot || structure === null) throw broken();
    return structure;
  }

  return { feed, finish };
}

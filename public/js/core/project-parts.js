// Reads a stored project as the host hands it out split into parts
// (/api/project/parts): one frame per layer picture with its bytes, then a
// frame with the project's JSON text, in which marks stand for the
// pictures. The pictures come as bytes, so there is no base64 to decode and
// a quarter less to download. Pure: no DOM, no worker.

// The content type of an answer in parts.
export const PARTS_TYPE = 'application/vnd.ombrel.project-parts';
// The header naming the mark of the pictures in the structure.
export const PARTS_MARK_HEADER = 'X-Ombrel-Mark';

const PICTURE = 80; // "P"
const STRUCTURE = 83; // "S"
// A frame's head: its kind, its type's length, its data's length (four
// bytes, little-endian); its type follows.
const HEAD = 6;

// Reads a whole answer held as a Blob: `onPicture(n, picture)` is called
// for each picture in order with a typed slice of the Blob. No byte of a
// picture is copied or read here: the engine keeps a fetched Blob outside
// the page's process, so the bytes reach the page once, to be decoded
// (read as a stream instead, each picture was copied into a Blob of its
// own, which cost about as much as a fifth of its decoding). Resolves to
// the structure's JSON text, or rejects when the answer was cut short or is
// not made of frames.
export async function partsOfBlob(blob, { onPicture }) {
  const broken = () => new Error('the project arrived damaged');
  let at = 0;
  let count = 0;
  for (;;) {
    if (at + HEAD > blob.size) throw broken();
    const head = new Uint8Array(await blob.slice(at, at + HEAD + 255).arrayBuffer());
    const headLength = HEAD + head[1];
    const length = head[2] + head[3] * 0x100 + head[4] * 0x10000 + head[5] * 0x1000000;
    const start = at + headLength;
    if (head.length < headLength || start + length > blob.size) throw broken();
    const type = String.fromCharCode(...head.subarray(HEAD, headLength));
    at = start + length;
    if (head[0] === PICTURE) {
      onPicture(count++, blob.slice(start, at, type));
    } else if (head[0] === STRUCTURE && at === blob.size) {
      return new TextDecoder().decode(await blob.slice(start, at).arrayBuffer());
    } else {
      throw broken();
    }
  }
}

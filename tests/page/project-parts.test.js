import test from 'node:test';
import assert from 'node:assert/strict';
import { partsReader } from '../../public/js/core/project-parts.js';

const bytesOf = (n, seed) => Uint8Array.from({ length: n }, (_, i) => (i * 31 + seed * 7) & 255);

// One frame as the host writes it: kind, type length, data length
// (little-endian), type, data.
function frame(kind, type, data) {
  const head = Buffer.alloc(6);
  head[0] = kind.charCodeAt(0);
  head[1] = type.length;
  head.writeUInt32LE(data.length, 2);
  return Buffer.concat([head, Buffer.from(type, 'latin1'), Buffer.from(data)]);
}

// Reads `answer` fed in pieces of `step` bytes: the pictures and the text.
function read(answer, step) {
  const pictures = [];
  const r = partsReader({ onPicture: (n, type, blocks) => { pictures.push({ n, type, hex: Buffer.concat(blocks).toString('hex'), own: blocks.every((b) => b.byteOffset === 0 && b.byteLength === b.buffer.byteLength) }); } });
  for (let i = 0; i < answer.length; i += step) r.feed(new Uint8Array(answer.subarray(i, i + step)));
  return { pictures, text: r.finish() };
}

test('pictures and the structure come out whole however the answer arrives', () => {
  const a = bytesOf(3000, 1), b = bytesOf(0, 2), c = bytesOf(517, 3);
  const text = '{"layers":[{"name":"é 漢","png":"\\u0000m:0"}]}';
  const answer = Buffer.concat([frame('P', 'image/png', a), frame('P', '', b), frame('P', 'image/webp', c), frame('S', 'application/json', Buffer.from(text))]);
  for (const step of [1, 2, 5, 6, 7, 64, 3001, answer.length]) {
    const got = read(answer, step);
    assert.equal(got.text, text, `step ${step}`);
    assert.deepEqual(got.pictures, [
      { n: 0, type: 'image/png', hex: Buffer.from(a).toString('hex'), own: true },
      { n: 1, type: '', hex: '', own: true },
      { n: 2, type: 'image/webp', hex: Buffer.from(c).toString('hex'), own: true },
    ], `step ${step}`);
  }
});

test('an answer cut short, without its structure or with frames of no known kind is refused', () => {
  const whole = Buffer.concat([frame('P', 'image/png', bytesOf(100, 1)), frame('S', 'application/json', Buffer.from('{}'))]);
  const cases = [
    ['cut in a head', whole.subarray(0, 3)],
    ['cut in a type', whole.subarray(0, 8)],
    ['cut in a picture', whole.subarray(0, 50)],
    ['cut in the structure', whole.subarray(0, whole.length - 1)],
    ['no structure', frame('P', 'image/png', bytesOf(10, 1))],
    ['nothing', Buffer.alloc(0)],
    ['an unknown frame', Buffer.concat([frame('X', '', bytesOf(4, 1)), whole])],
    ['a picture after the structure', Buffer.concat([whole, frame('P', 'image/png', bytesOf(4, 1))])],
    ['two structures', Buffer.concat([whole, frame('S', 'application/json', Buffer.from('{}'))])],
  ];
  for (const [what, answer] of cases) {
    assert.throws(() => read(answer, 7), /the project arrived damaged/, what);
  }
});

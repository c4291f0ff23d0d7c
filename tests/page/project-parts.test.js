import test from 'node:test';
import assert from 'node:assert/strict';
import { partsOfBlob } from '../../public/js/core/project-parts.js';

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

// Reads `answer` as a Blob: the pictures (their types and bytes) and the text.
async function read(answer) {
  const pictures = [];
  const text = await partsOfBlob(new Blob([answer]), { onPicture: (n, picture) => pictures.push({ n, picture }) });
  const got = await Promise.all(pictures.map(async ({ n, picture }) => ({ n, type: picture.type, hex: Buffer.from(await picture.arrayBuffer()).toString('hex') })));
  return { pictures: got, text };
}

test('pictures and the structure come out whole, in order, with their types', async () => {
  const a = bytesOf(3000, 1), b = bytesOf(0, 2), c = bytesOf(517, 3);
  const long = 'image/' + 'x'.repeat(249); // the longest type a head can name
  const text = '{"layers":[{"name":"é 漢","png":"\\u0000m:0"}]}';
  const answer = Buffer.concat([frame('P', 'image/png', a), frame('P', '', b), frame('P', long, c), frame('S', 'application/json', Buffer.from(text))]);
  const got = await read(answer);
  assert.equal(got.text, text);
  assert.deepEqual(got.pictures, [
    { n: 0, type: 'image/png', hex: Buffer.from(a).toString('hex') },
    { n: 1, type: '', hex: '' },
    { n: 2, type: long, hex: Buffer.from(c).toString('hex') },
  ]);
  assert.deepEqual(await read(frame('S', 'application/json', Buffer.from('{}'))), { pictures: [], text: '{}' });
});

test('an answer cut short, without its structure or with frames of no known kind is refused', async () => {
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
    await assert.rejects(read(answer), /the project arrived damaged/, what);
  }
});

// A PNG encoder that gives the page's thread back between slices of work,
// so that saving a large painting never stalls input or the desktop's
// close request for long. Canvas encoders run in one piece (several
// seconds for an A4 layer in some engines). Rows go unfiltered to the
// engine's own deflate (a filter loop in script is far slower in some
// engines than the compression it would save). Pure apart from the
// standard CompressionStream, so node tests it.

const SIGNATURE = [137, 80, 78, 71, 13, 10, 26, 10];
const STRIP_PIXELS = 1 << 16; // pixels read and compressed per step
const CRC_SLICE = 1 << 18;    // bytes checksummed per step

let crcTable = null;
function crcTableOnce() {
  if (crcTable) return crcTable;
  crcTable = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    crcTable[n] = c >>> 0;
  }
  return crcTable;
}

// Running CRC-32 (start with 0xffffffff, finish with ~crc >>> 0).
export function crc32Update(crc, bytes) {
  const t = crcTableOnce();
  for (let i = 0; i < bytes.length; i++) crc = t[(crc ^ bytes[i]) & 255] ^ (crc >>> 8);
  return crc;
}

function u32(v) {
  return [(v >>> 24) & 255, (v >>> 16) & 255, (v >>> 8) & 255, v & 255];
}

// One chunk: length, type, data parts, CRC over type and data.
function chunk(type, parts) {
  const typeBytes = Uint8Array.from(type, (ch) => ch.charCodeAt(0));
  let crc = crc32Update(0xffffffff, typeBytes);
  let length = 0;
  for (const p of parts) {
    crc = crc32Update(crc, p);
    length += p.length;
  }
  return [Uint8Array.from(u32(length)), typeBytes, ...parts, Uint8Array.from(u32(~crc >>> 0))];
}

// Decides when the encoder gives the thread back: before the next step
// would carry its work past `budget` ms, judged by the step just done (a
// step can be a read of a whole band of a layer's rows, so pausing only once
// the budget is spent held the thread for the budget and a step more).
export function timeSlicer(budget = 25, now = () => performance.now(), pause = () => new Promise((r) => setTimeout(r, 0))) {
  let since = now();
  let stepFrom = since;
  return async () => {
    const t = now();
    const step = t - stepFrom;
    if (t - since + step < budget) {
      stepFrom = t;
      return;
    }
    await pause();
    since = stepFrom = now();
  };
}

// Puts rows behind their filter type byte 0 (none).
function unfilteredRows(rgba, stride, rows) {
  const out = new Uint8Array(rows * (stride + 1));
  for (let r = 0; r < rows; r++) out.set(rgba.subarray(r * stride, (r + 1) * stride), r * (stride + 1) + 1);
  return out;
}

// Encodes a width x height RGBA picture (straight alpha) as PNG bytes.
// readRows(y, count) gives the RGBA bytes of `count` rows from row y; it
// may be async. `pause` is awaited between steps (see timeSlicer).
export async function encodePNG(width, height, readRows, { pause = timeSlicer() } = {}) {
  const stride = width * 4;
  const stripRows = Math.max(1, Math.floor(STRIP_PIXELS / Math.max(1, width)));
  const cs = new CompressionStream('deflate');
  const writer = cs.writable.getWriter();
  const compressed = [];
  const reading = (async () => {
    const reader = cs.readable.getReader();
    for (;;) {
      const { value, done } = await reader.read();
      if (done) break;
      compressed.push(value);
    }
  })();
  try {
    for (let y = 0; y < height; y += stripRows) {
      const rows = Math.min(stripRows, height - y);
      const out = unfilteredRows(await readRows(y, rows), stride, rows);
      await writer.ready;
      writer.write(out).catch(() => {}); // a failure shows at close
      await pause();
    }
    await writer.close();
  } catch (err) {
    writer.abort(err).catch(() => {});
    reading.catch(() => {}); // the stream fails with the same error
    throw err;
  }
  await reading;
  const header = new Uint8Array([...u32(width), ...u32(height), 8, 6, 0, 0, 0]);
  const idatType = Uint8Array.from('IDAT', (ch) => ch.charCodeAt(0));
  let crc = crc32Update(0xffffffff, idatType);
  let idatLength = 0;
  for (const part of compressed) {
    idatLength += part.length;
    for (let at = 0; at < part.length; at += CRC_SLICE) {
      crc = crc32Update(crc, part.subarray(at, at + CRC_SLICE));
      await pause();
    }
  }
  const parts = [
    Uint8Array.from(SIGNATURE),
    ...chunk('IHDR', [header]),
    Uint8Array.from(u32(idatLength)), idatType, ...compressed, Uint8Array.from(u32(~crc >>> 0)),
    ...chunk('IEND', []),
  ];
  const total = parts.reduce((n, p) => n + p.length, 0);
  const png = new Uint8Array(total);
  let at = 0;
  for (const p of parts) {
    png.set(p, at);
    at += p.length;
  }
  return png;
}

// True when this engine has what encodePNG needs.
export const canEncodePNG = () => typeof CompressionStream === 'function';

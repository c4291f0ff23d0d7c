// Rows of a picture that arrive in bands, in order from the top, read back
// in runs of any height as soon as they are there: the bands a worker is
// handed need not line up with the strips its encoder reads. Bands wholly
// above the last read are let go. Pure, so node tests it.
export function rowBands(width) {
  const stride = width * 4;
  let bands = []; // {y, count, rows}, in order
  let received = 0; // rows that arrived
  let failure = null;
  let waiters = [];
  const wake = () => {
    const all = waiters;
    waiters = [];
    for (const w of all) w();
  };
  return {
    // The band of rows starting at row y (the next row due); rows are RGBA bytes.
    add(y, rows) {
      if (y !== received) throw new Error('a band of rows came out of order');
      const count = rows.length / stride;
      bands.push({ y, count, rows });
      received += count;
      wake();
    },
    // No more rows will come: reads still waiting fail with err.
    fail(err) {
      failure = err;
      wake();
    },
    // The RGBA bytes of `count` rows from row y, once they arrived.
    async read(y, count) {
      while (received < y + count) {
        if (failure) throw failure;
        await new Promise((resolve) => waiters.push(resolve));
      }
      bands = bands.filter((b) => b.y + b.count > y);
      const first = bands[0];
      if (first.y <= y && first.y + first.count >= y + count) {
        return first.rows.subarray((y - first.y) * stride, (y - first.y + count) * stride);
      }
      const out = new Uint8Array(count * stride);
      for (const b of bands) {
        const from = Math.max(y, b.y);
        const to = Math.min(y + count, b.y + b.count);
        if (to > from) out.set(b.rows.subarray((from - b.y) * stride, (to - b.y) * stride), (from - y) * stride);
      }
      return out;
    },
  };
}

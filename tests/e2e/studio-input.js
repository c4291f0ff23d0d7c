// Real-input steps of the painting browser tests: document points turned into
// window points (the view is read, never set), a stored project file written
// from pixel functions, and opening a stored project from its gallery card.

import fs from 'node:fs';
import path from 'node:path';
import { nextFrames } from './harness.js';
import zlib from 'node:zlib';

// A function from a document point to the window point showing it, read from the stage's box.
export async function docToWindow(page) {
  const m = await page.evaluate(() => {
    const r = document.getElementById('stage').getBoundingClientRect();
    const { doc } = window.__ombrel.state.state;
    return { x: r.left, y: r.top, sx: r.width / doc.width, sy: r.height / doc.height };
  });
  const at = (x, y) => ({ x: m.x + x * m.sx, y: m.y + y * m.sy });
  at.scale = m.sx;
  return at;
}

// A mouse drag through document points [[x, y], ...], pressing at the first and releasing at the last.
export async function dragThrough(page, at, points, { steps = 4 } = {}) {
  const [first, ...rest] = points;
  const p0 = at(first[0], first[1]);
  await page.mouse.move(p0.x, p0.y);
  await page.mouse.down();
  for (const [x, y] of rest) {
    const p = at(x, y);
    await page.mouse.move(p.x, p.y, { steps });
  }
  await page.mouse.up();
}

// The PNG bytes of a w x h picture whose pixel (x, y) is px(x, y) = [r, g, b, a].
export function pngBytes(w, h, px) {
  const raw = Buffer.alloc((w * 4 + 1) * h);
  for (let y = 0; y < h; y++) {
    const row = y * (w * 4 + 1);
    for (let x = 0; x < w; x++) raw.set(px(x, y), row + 1 + x * 4);
  }
  const chunk = (type, data) => {
    const len = Buffer.alloc(4);
    len.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(zlib.crc32(body));
    return Buffer.concat([len, body, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(w, 0);
  ihdr.writeUInt32BE(h, 4);
  ihdr.set([8, 6, 0, 0, 0], 8); // 8-bit RGBA
  return Buffer.concat([
    Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]),
    chunk('IHDR', ihdr), chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0)),
  ]);
}

// Writes a project file into a folder. layers: bottom first, each the layer's
// properties with `px(x, y)` giving its pixels; thumb: the gallery picture's data URL.
export function writeProject(folder, name, { width, height, active = 0, layers, thumb = '' }) {
  fs.mkdirSync(folder, { recursive: true });
  const data = {
    thumb, app: 'Ombrel', format: 'brv', version: 1, width, height, active, anim: { onion: false, fps: 8 },
    layers: layers.map(({ px, ...props }) => ({
      name: 'Layer', visible: true, opacity: 1, blend: 'source-over', alphaLock: false, clip: false, lock: false,
      ...props,
      png: 'data:image/png;base64,' + pngBytes(width, height, px).toString('base64'),
    })),
  };
  const file = path.join(folder, name + '.brv');
  fs.writeFileSync(file, JSON.stringify(data));
  return file;
}

// Opens a stored project through its gallery card (the page must show the gallery).
export async function openCard(page, name) {
  await page.locator(`.card[data-name="${name}"] .tile`).click();
  await page.waitForFunction((n) => !document.getElementById('studio').classList.contains('hidden')
    && document.getElementById('projName').value === n, name);
  await nextFrames(page);
}

// Project files in the browser: the written text, thumbnail sizes, the
// reader's rules, new documents, and a save and load through the real
// server that gives back identical pixels for a layer of every blend mode.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { e2eSuite } from './helpers.js';
import { newDoc, menuPath, setField, readState, showGallery, saveLabel } from './harness.js';
import { pngBytes, openCard } from './studio-input.js';

const s = e2eSuite();

// A project text as an object, built in the page from a small list of layers.
const file = (extra = {}) => ({ app: 'Ombrel', format: 'brv', version: 1, width: 40, height: 30, active: 0, layers: [], ...extra });

// A data URL of a w x h PNG filled with one colour ([r, g, b, a]).
function pngOf(w, h, rgba) {
  return 'data:image/png;base64,' + pngBytes(w, h, () => rgba).toString('base64');
}

// Records every message the toast shows into window.__toasts (the test's own
// record, read to tell a new message from one still showing).
function recordToasts(page) {
  return page.evaluate(() => {
    if (window.__toasts) return;
    window.__toasts = [];
    const t = document.getElementById('toast');
    // Each message is written anew, the same text again too.
    new MutationObserver((changes) => {
      if (changes.some((c) => c.type !== 'attributes')) window.__toasts.push({ text: t.textContent });
    }).observe(t, { childList: true, characterData: true, subtree: true });
  });
}

// What the open document is, as the page holds it.
async function opened(page) {
  const label = await saveLabel(page);
  const got = await readState(page, (o) => {
    const S = o.state;
    const D = o.documentOps;
    const doc = S.state.doc;
    if (!doc) return null;
    return {
      name: doc.name, savedName: doc.savedName, size: [doc.width, doc.height], active: doc.active,
      layers: doc.layers.map((l) => ({ ...l })), ids: doc.layers.map((l) => l.id),
      anim: { ...S.anim }, dirty: S.state.dirty,
      corner: doc.layers.map((l) => Array.from(D.cv(l).getContext('2d').getImageData(0, 0, 1, 1).data)),
      far: doc.layers.map((l) => Array.from(D.cv(l).getContext('2d').getImageData(doc.width - 1, doc.height - 1, 1, 1).data)),
      studio: !document.getElementById('studio').classList.contains('hidden'),
    };
  });
  return got && { ...got, label };
}

let loads = 0;

// Opens a project object as the artist does: from another folder through the
// gallery's Open file… or File ▸ Open… (not keeping the open document), or,
// stored, from its gallery card. Returns what the document became, or the
// error the toast told and the name of the document still open.
async function load(page, data, { name = `Loaded ${++loads}`, stored = false } = {}) {
  await recordToasts(page);
  if (stored) {
    fs.writeFileSync(path.join(s.host.dirs.projects, name + '.brv'), JSON.stringify(data));
    await showGallery(page);
    await openCard(page, name);
    return opened(page);
  }
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'ombrel-project-'));
  const f = path.join(dir, name + '.brv');
  fs.writeFileSync(f, JSON.stringify(data));
  const told = await page.evaluate(() => window.__toasts.length);
  const chooser = page.waitForEvent('filechooser');
  if ((await readState(page, (o) => !!o.state.state.doc))) await menuPath(page, 'File', 'Open…');
  else await page.click('#gOpenFileBtn');
  await (await chooser).setFiles(f);
  const outcome = () => page.waitForFunction(({ told, name }) => {
    if (document.getElementById('leaveDialog').open) return 'leave';
    if (window.__toasts.slice(told).some((t) => /^Couldn't open/.test(t.text))) return 'told';
    return window.__ombrel.state.state.doc?.name === name && 'opened';
  }, { told, name });
  let how = await (await outcome()).jsonValue();
  if (how === 'leave') {
    await page.click('#leaveDiscard');
    how = await (await outcome()).jsonValue();
  }
  fs.rmSync(dir, { recursive: true, force: true });
  if (how === 'opened') return opened(page);
  const text = await page.evaluate((told) => window.__toasts.slice(told).find((t) => /^Couldn't open/.test(t.text)).text, told);
  return { error: text.replace(/^Couldn't open that file: /, ''), openName: await readState(page, (o) => o.state.state.doc?.name ?? null) };
}

// Sets the animation's onion skin (Animation ▸ Onion skin mode) and rate (Animation settings…).
async function setAnim(page, { onion, fps }) {
  if ((await readState(page, (o) => o.state.anim.onion)) !== onion) {
    await menuPath(page, 'Animation', 'Onion skin mode');
    await page.waitForFunction((on) => window.__ombrel.state.anim.onion === on, onion);
  }
  await menuPath(page, 'Animation', 'Animation settings…');
  await page.waitForSelector('#formDialog[open]');
  await setField(page, '#f_fps_n', fps);
  await page.click('#fdOk');
  await page.waitForFunction((fps) => !document.getElementById('formDialog').open && window.__ombrel.state.anim.fps === fps, fps);
}

// Saves through File ▸ Save; returns the project text the page sent to the host.
// The page sends the file as a Blob, whose bytes the browser's request
// events leave out: the page's fetch is watched for the one upload instead.
async function saveText(page) {
  await page.evaluate(() => {
    const own = window.fetch;
    window.__sentProject = new Promise((resolve) => {
      window.fetch = function (url, opts) {
        if (opts?.method === 'POST' && String(url).includes('/api/project?name=')) {
          window.fetch = own;
          resolve(new Response(opts.body).text());
        }
        return own.call(this, url, opts);
      };
    });
  });
  await menuPath(page, 'File', 'Save');
  const text = await page.evaluate(() => window.__sentProject);
  await page.waitForFunction(() => !window.__ombrel.state.state.saving && /^Saved /.test(document.getElementById('saveState').textContent));
  return text;
}

s.test('a written file is compact, starts with a JPEG "thumb", and thumbnails keep their proportions', async (page) => {
  const sizes = [];
  let first = null;
  for (const [w, h] of [[4000, 1000], [200, 100]]) {
    await newDoc(page, { name: `Thumb ${w}`, width: w, height: h, bg: '#f5ecd9' });
    const text = await saveText(page);
    if (!first) first = text;
    sizes.push(await page.evaluate(async (src) => {
      const img = new Image();
      img.src = src;
      await img.decode();
      return [img.naturalWidth, img.naturalHeight];
    }, JSON.parse(text).thumb));
  }
  assert.equal(first.slice(0, 34), '{"thumb":"data:image/jpeg;base64,/');
  assert.doesNotMatch(first.replace(/"(?:[^"\\]|\\.)*"/g, ''), /\s/);
  assert.deepEqual(Object.keys(JSON.parse(first)), ['thumb', 'app', 'format', 'version', 'width', 'height', 'active', 'anim', 'layers']);
  assert.deepEqual(sizes, [[360, 90], [200, 100]]);
});

s.test('reading follows the rules for layers, active, lock, anim and foreign files', async (page) => {
  const red = pngOf(40, 30, [255, 0, 0, 255]);
  const big = pngOf(80, 60, [0, 0, 255, 255]);
  const small = pngOf(10, 10, [0, 255, 0, 255]);
  const layer = (o) => ({ name: 'L', visible: true, opacity: 1, blend: 'source-over', alphaLock: false, clip: false, lock: false, png: red, ...o });

  const empty = await load(page, file());
  assert.deepEqual(empty.layers.map((l) => [l.name, l.id]), [['Layer 1', 1]]);
  assert.equal(empty.active, 0);
  assert.deepEqual(empty.corner, [[0, 0, 0, 0]]);

  const clamped = await load(page, file({ active: 7, layers: [layer({ name: 'a' }), layer({ name: 'b' }), layer({ name: 'c' })] }));
  assert.equal(clamped.active, 2);
  assert.deepEqual(clamped.ids, [1, 2, 3]);

  const noLock = await load(page, file({ layers: [{ name: 'a', visible: false, opacity: 0.4, blend: 'screen', alphaLock: true, clip: true, png: red }] }));
  assert.deepEqual(noLock.layers.map(({ id, ...rest }) => rest),
    [{ name: 'a', visible: false, opacity: 0.4, blend: 'screen', alphaLock: true, clip: true, lock: false }]);

  // pictures larger than the document are cut off, smaller ones leave the rest transparent
  const sizes = await load(page, file({ layers: [layer({ png: big }), layer({ png: small })] }));
  assert.deepEqual(sizes.corner, [[0, 0, 255, 255], [0, 255, 0, 255]]);
  assert.deepEqual(sizes.far, [[0, 0, 255, 255], [0, 0, 0, 0]]);

  await setAnim(page, { onion: true, fps: 12 });
  const keep = await load(page, file({ layers: [layer()] }));
  assert.deepEqual([keep.anim.onion, keep.anim.fps], [true, 12]);
  const zero = await load(page, file({ anim: { onion: false, fps: 0 }, layers: [layer()] }));
  assert.deepEqual([zero.anim.onion, zero.anim.fps], [false, 8]);

  const foreign = await load(page, { app: 'Somebody else', format: 'zip', width: 40, height: 30, layers: [layer()] });
  assert.equal(foreign.error, undefined);
  assert.deepEqual(foreign.corner, [[255, 0, 0, 255]]);
});

s.test('the unsaved mark after reading depends on where the file belongs', async (page) => {
  const stored = await load(page, file(), { name: 'Stored', stored: true });
  assert.deepEqual([stored.dirty, stored.label, stored.savedName, stored.studio], [false, '', 'Stored', true]);
  const outside = await load(page, file(), { name: 'Loose' });
  assert.deepEqual([outside.dirty, outside.label, outside.savedName], [true, '• not saved yet', null]);
});

s.test('files that are not projects, or whose pictures do not decode, leave the open document as it was', async (page) => {
  await newDoc(page, { name: 'Keep me', width: 50, height: 50 });
  for (const bad of [file({ width: 0 }), { width: 40, height: 30 }, file({ layers: undefined })]) {
    const got = await load(page, bad);
    assert.equal(got.error, "That isn't an Ombrel project");
    assert.equal(got.openName, 'Keep me');
  }
  const broken = await load(page, file({ layers: [{ name: 'x', png: 'data:image/png;base64,AAAA' }] }));
  assert.ok(broken.error, 'a broken picture is an error');
  assert.equal(broken.openName, 'Keep me');
});

s.test('a stored project cut short or with a broken picture is told and the open document stays', async (page) => {
  await newDoc(page, { name: 'Keep me', width: 50, height: 50 });
  const good = JSON.stringify(file({ layers: [{ name: 'a', png: pngOf(40, 30, [10, 20, 30, 255]) }, { name: 'b', png: pngOf(40, 30, [0, 0, 0, 0]) }] }));
  const cases = [
    ['cut inside a picture', good.slice(0, good.indexOf('base64') + 200), /^Couldn't open: not valid project data: .*line 1, column \d+/],
    ['cut before the layers', good.slice(0, 30), /^Couldn't open: not valid project data: .*line 1, column \d+/],
    ['a picture that is not a PNG', good.replace(/base64,[^"]+/, 'base64,' + Buffer.alloc(900, 7).toString('base64')), /^Couldn't open: ./],
  ];
  for (const [what, text, told] of cases) {
    fs.writeFileSync(path.join(s.host.dirs.projects, 'Broken.brv'), text);
    const got = await page.evaluate(async () => {
      const opened = await window.__ombrel.workflow.openDoc('Broken');
      return { opened, toast: document.getElementById('toast').textContent, name: window.__ombrel.state.state.doc.name };
    });
    assert.deepEqual([got.opened, got.name], [false, 'Keep me'], what);
    assert.match(got.toast, told, what);
  }
});

s.test('new documents: a background layer and "Layer 1", or only "Layer 1" when transparent', async (page) => {
  const out = [];
  for (const bg of ['#f5ecd9', 'transparent']) {
    await newDoc(page, { name: 'Untitled artwork', width: 30, height: 20, bg });
    const label = await saveLabel(page);
    out.push(await readState(page, (o) => {
      const { documentOps: D, state: S } = o;
      const doc = S.state.doc;
      return {
        layers: doc.layers.map((l) => [l.name, l.id]), active: doc.active,
        px: doc.layers.map((l) => Array.from(D.cv(l).getContext('2d').getImageData(29, 19, 1, 1).data)),
        dirty: S.state.dirty, history: S.hist.undo.length,
      };
    }));
    out.at(-1).label = label;
  }
  assert.deepEqual(out[0].layers, [['Background', 1], ['Layer 1', 2]]);
  assert.equal(out[0].active, 1);
  assert.deepEqual(out[0].px, [[0xf5, 0xec, 0xd9, 255], [0, 0, 0, 0]]);
  assert.deepEqual(out[1].layers, [['Layer 1', 1]]);
  assert.equal(out[1].active, 0);
  assert.deepEqual([out[1].dirty, out[1].label, out[1].history], [true, '• not saved yet', 0]);
});

s.test('saving through the server and reading back gives identical pixels for a layer of every blend mode', async (page) => {
  const BLENDS = ['source-over', 'multiply', 'screen', 'overlay', 'darken', 'lighten', 'color-dodge', 'color-burn',
    'hard-light', 'soft-light', 'difference', 'exclusion', 'hue', 'saturation', 'color', 'luminosity'];
  const W = 96, H = 64;
  // Sixteen layers of soft gradients and a faint disc, every blend mode, opacity and switch mixed,
  // stored as a project and opened from its card.
  const layers = BLENDS.map((blend, i) => ({
    name: `Layer ${blend}`, blend, opacity: 0.25 + (i % 4) * 0.25, clip: i % 5 === 3, alphaLock: i % 3 === 0, lock: i % 7 === 0, visible: i !== 9,
    png: 'data:image/png;base64,' + pngBytes(W, H, (x, y) => {
      const t = (x + y) / (W + H);
      const disc = (x - 20 - i * 4) ** 2 + (y - 30) ** 2 < 144;
      if (disc) return [i * 15, 200, 255 - i * 15, 94];
      if (x < i * 3) return [0, 0, 0, 0];
      return [(i * 37 + Math.round(t * 200)) % 256, Math.round(255 * (1 - t)), (i * 11 + x) % 256, Math.round(26 + t * 229)];
    }).toString('base64'),
  }));
  await load(page, file({ width: W, height: H, active: 6, anim: { onion: false, fps: 8 }, layers }), { name: 'Round trip', stored: true });
  await setAnim(page, { onion: true, fps: 15 });
  const read = () => readState(page, (o, [W, H]) => {
    const { documentOps: D, state: S, render: R } = o;
    const doc = S.state.doc;
    return {
      px: doc.layers.map((l) => D.cv(l).getContext('2d').getImageData(0, 0, W, H).data),
      props: doc.layers.map(({ id, ...p }) => p),
      flat: R.flatten().getContext('2d').getImageData(0, 0, W, H).data,
      active: doc.active, anim: [S.anim.onion, S.anim.fps],
    };
  }, [W, H]).then((r) => ({ ...r, px: r.px.map((d) => Array.from(d)), flat: Array.from(r.flat) }));
  const before = await read();
  const text = await saveText(page);
  assert.match(await page.locator('#toast').textContent(), /Round trip\.brv$/);
  await setAnim(page, { onion: false, fps: 8 });
  // The host gives back the text it was given; read back from its card.
  const stored = await page.evaluate(async () => (await fetch('/api/project?name=Round%20trip')).text());
  assert.ok(stored === text, 'the server gives back the text it was given');
  await showGallery(page);
  await openCard(page, 'Round trip');
  const after = await read();
  assert.deepEqual(after.props, before.props);
  before.px.forEach((px, i) => assert.ok(px.every((v, k) => v === after.px[i][k]), `layer ${before.props[i].blend} differs`));
  assert.ok(before.flat.every((v, k) => v === after.flat[k]), 'the composite differs');
  assert.equal(after.active, 6);
  assert.deepEqual(after.anim, [true, 15]);
});

s.test('a save encodes again only the layers changed since the last one, and writes what the layers hold', async (page) => {
  const out = await page.evaluate(async () => {
    const { project: P, documentOps: D, history: H } = window.__ombrel;
    const doc = P.newDoc('Kept', 64, 48, '#ffffff');
    const [bg, top] = doc.layers;
    const encodes = [];
    const own = HTMLCanvasElement.prototype.toBlob;
    const ownData = HTMLCanvasElement.prototype.toDataURL;
    const name = (c) => (c === D.cv(bg) ? 'bg' : c === D.cv(top) ? 'top' : null);
    HTMLCanvasElement.prototype.toBlob = function (...a) { if (name(this)) encodes.push(name(this)); return own.apply(this, a); };
    HTMLCanvasElement.prototype.toDataURL = function (...a) { if (name(this)) encodes.push(name(this)); return ownData.apply(this, a); };
    // the encoder off the page's thread reads the layer in bands
    const ownRead = CanvasRenderingContext2D.prototype.getImageData;
    CanvasRenderingContext2D.prototype.getImageData = function (...a) { const n = name(this.canvas); if (n && !encodes.includes(n)) encodes.push(n); return ownRead.apply(this, a); };
    const pngs = async () => JSON.parse(await P.serializeInSlices()).layers.map((l) => l.png);
    const pixels = (d) => d.layers.map((l) => Array.from(D.cv(l).getContext('2d').getImageData(0, 0, 64, 48).data).join());
    const steps = [];
    const step = async (label, fn) => {
      fn();
      encodes.length = 0;
      const text = await P.serializeInSlices();
      steps.push({ label, encodes: [...encodes], text, px: pixels(doc) });
    };
    try {
      await step('first save', () => {});
      await step('nothing changed', () => {});
      await step('paint on top', () => H.pxOp(top, (ctx) => { ctx.fillStyle = '#ff0000'; ctx.fillRect(5, 5, 20, 20); }));
      await step('undo', () => H.undo());
      await step('redo', () => H.redo());
      await step('merge down', () => { doc.active = 1; window.__ombrel.history.docOp([bg.id], () => {
        D.cv(bg).getContext('2d').drawImage(D.cv(top), 0, 0); doc.layers.splice(1, 1); doc.active = 0; }); });
    } finally {
      HTMLCanvasElement.prototype.toBlob = own;
      HTMLCanvasElement.prototype.toDataURL = ownData;
      CanvasRenderingContext2D.prototype.getImageData = ownRead;
    }
    // every written text reads back as the layers were when it was written
    const readBack = [];
    for (const s of steps) {
      const back = await P.loadDocData(JSON.parse(s.text), 'Kept');
      readBack.push(pixels(back).join('|') === s.px.join('|'));
    }
    return { encodes: steps.map((s) => [s.label, s.encodes.join()]), readBack };
  });
  assert.deepEqual(out.encodes, [
    ['first save', 'bg,top'], ['nothing changed', ''], ['paint on top', 'top'], ['undo', 'top'], ['redo', 'top'], ['merge down', 'bg'],
  ]);
  assert.deepEqual(out.readBack, [true, true, true, true, true, true]);
});

s.test('an opened project draws its layers from the read pictures until each is first changed: saves write the read PNGs again, and edits, undo and redo give exact pixels', async (page) => {
  const W = 48, H = 40;
  const pngs = [0, 1, 2].map((i) => 'data:image/png;base64,' + pngBytes(W, H, (x, y) => {
    if ((x - 12 - i * 10) ** 2 + (y - 20) ** 2 < 80) return [40 + i * 90, 200 - i * 60, 90, 128 + i * 40];
    return x < 6 * i ? [0, 0, 0, 0] : [(x * 5 + i * 70) % 256, (y * 6) % 256, 120, 20 + ((x + y) * 3) % 236];
  }).toString('base64'));
  const layers = [
    { name: 'Paper', png: pngs[0] },
    { name: 'Ink', blend: 'multiply', opacity: 0.6, png: pngs[1] },
    { name: 'Glow', blend: 'screen', png: pngs[2] },
  ];
  fs.writeFileSync(path.join(s.host.dirs.projects, 'Held.brv'), JSON.stringify(file({ width: W, height: H, active: 0, layers })));
  await showGallery(page);
  // the readers' messages: the pictures are found in one piece of the file,
  // so the second worker decodes at least one of them
  await page.evaluate(() => {
    const Real = window.Worker;
    window.RealWorker = Real;
    window.readerSaid = [];
    window.Worker = function (...args) {
      const w = new Real(...args);
      w.addEventListener('message', (e) => window.readerSaid.push(Object.keys(e.data)[0]));
      return w;
    };
  });
  await openCard(page, 'Held');
  const said = await page.evaluate(() => { window.Worker = window.RealWorker; return window.readerSaid; });
  assert.ok(said.includes('delegate'), 'a picture goes to the second worker');
  assert.equal(said.filter((k) => k === 'picture').length, 3, 'every picture comes back decoded');
  // once the picture is on screen the active layer gets its canvas, ready for a stroke
  await page.waitForFunction(() => {
    const { documentOps: D, state: S } = window.__ombrel;
    const doc = S.state.doc;
    return doc?.name === 'Held' && !D.heldPicture(doc.layers[doc.active]);
  });
  const out = await page.evaluate(async ({ W, H, pngs }) => {
    const { project: P, documentOps: D, history: Hi, render: R, state: S } = window.__ombrel;
    const doc = S.state.doc;
    const [paper, ink, glow] = doc.layers;
    const flat = () => Array.from(R.flatten().getContext('2d').getImageData(0, 0, W, H).data).join();
    const held = () => doc.layers.map((l) => !!D.heldPicture(l));
    // each picture as the page decodes it on its own, for the layer's pixels
    const decoded = await Promise.all(pngs.map(async (url) => {
      const c = document.createElement('canvas');
      c.width = W;
      c.height = H;
      c.getContext('2d').drawImage(await createImageBitmap(await (await fetch(url)).blob(), { colorSpaceConversion: 'none' }), 0, 0);
      return Array.from(c.getContext('2d').getImageData(0, 0, W, H).data).join();
    }));
    const pixels = (l) => Array.from(D.cv(l).getContext('2d').getImageData(0, 0, W, H).data).join();
    const saved = async () => JSON.parse(await P.serializeInSlices()).layers.map((l) => l.png);
    const r = { heldAtOpen: held() };
    r.flatHeld = flat();
    r.firstSave = await saved();
    r.heldAfterSave = held();
    Hi.pxOp(ink, (ctx) => { ctx.fillStyle = 'rgba(255, 0, 0, 0.5)'; ctx.fillRect(10, 8, 20, 16); });
    r.heldAfterEdit = held();
    const edited = pixels(ink);
    const flatEdited = flat();
    const secondSave = await saved();
    r.secondSave = [secondSave[0] === pngs[0], secondSave[1] === pngs[1], secondSave[2] === pngs[2]];
    r.secondSaveInkChanged = secondSave[1].startsWith('data:image/png;base64,') && secondSave[1] !== pngs[1];
    Hi.undo();
    r.undoInk = pixels(ink) === decoded[1];
    r.undoFlat = flat() === r.flatHeld;
    Hi.redo();
    r.redoInk = pixels(ink) === edited;
    r.redoFlat = flat() === flatEdited;
    // a canvas asked for (a read, no change) holds the picture's pixels and keeps its PNG
    r.paperCanvas = pixels(paper) === decoded[0];
    r.glowCanvas = pixels(glow) === decoded[2];
    r.flatCanvases = flat() === flatEdited;
    r.thirdSave = (await saved()).map((png, i) => (i === 1 ? png === secondSave[1] : png === pngs[i]));
    // the saved file reads back as the layers are now
    const now = doc.layers.map(pixels);
    const back = await P.loadDocData(JSON.parse(await P.serializeInSlices()), 'Back');
    r.readBack = back.layers.map(pixels).every((px, i) => px === now[i]);
    return r;
  }, { W, H, pngs });
  assert.deepEqual(out.heldAtOpen, [false, true, true], 'every layer but the active one keeps its read picture');
  assert.deepEqual(out.firstSave, pngs, 'a save writes the read PNGs again');
  assert.deepEqual(out.heldAfterSave, [false, true, true], 'a save asks for no canvas');
  assert.deepEqual(out.heldAfterEdit, [false, false, true], 'an edited layer gets its canvas');
  assert.deepEqual(out.secondSave, [true, false, true]);
  assert.ok(out.secondSaveInkChanged, 'the edited layer is encoded again');
  for (const k of ['undoInk', 'undoFlat', 'redoInk', 'redoFlat', 'paperCanvas', 'glowCanvas', 'flatCanvases', 'readBack']) assert.ok(out[k], k);
  assert.deepEqual(out.thirdSave, [true, true, true], 'a canvas made only to be read keeps the PNG it was read from');
});

s.test('the thumbnail shows the picture as it is, whether a layer was shrunk with its encoding, from its read picture or again after a change', async (page) => {
  const out = await page.evaluate(async () => {
    const { project: P, documentOps: D, history: Hi, state: S } = window.__ombrel;
    const W = 800, H = 400;
    const doc = P.newDoc('Thumbs', W, H, '#ffffff');
    const top = doc.layers[1];
    Hi.pxOp(top, (ctx) => { ctx.fillStyle = '#d02020'; ctx.fillRect(0, 0, W / 2, H); ctx.fillStyle = '#2040d0'; ctx.fillRect(W / 2, 0, W / 4, H); });
    // the thumbnail's colour at fractions of its width, halfway down
    const probe = async (text) => {
      const img = new Image();
      img.src = JSON.parse(text).thumb;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.naturalWidth;
      c.height = img.naturalHeight;
      const ctx = c.getContext('2d');
      ctx.drawImage(img, 0, 0);
      return [0.25, 0.625, 0.875].map((f) => Array.from(ctx.getImageData(Math.floor(f * c.width), c.height >> 1, 1, 1).data.slice(0, 3)));
    };
    const r = {};
    const first = await P.serializeInSlices();
    r.encoded = await probe(first);
    // stored and opened: the layers hold their read pictures and are shrunk from them
    const stored = await fetch('/api/project?name=Thumbs', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: first });
    if (!stored.ok) throw new Error('the project was not stored');
    const { openDoc } = window.__ombrel.workflow;
    if (!(await openDoc('Thumbs'))) throw new Error('the project did not open');
    r.held = !!D.heldPicture(S.state.doc.layers[0]); // the bottom layer, which is not active
    r.read = await probe(await P.serializeInSlices());
    const again = S.state.doc.layers[1];
    Hi.pxOp(again, (ctx) => { ctx.fillStyle = '#20a040'; ctx.fillRect(W * 3 / 4, 0, W / 4, H); });
    r.changed = await probe(await P.serializeInSlices());
    r.unchanged = await probe(await P.serializeInSlices());
    return r;
  });
  const near = (got, want, label) => got.forEach((px, i) => assert.ok(px.every((v, k) => Math.abs(v - want[i][k]) <= 16), `${label}: ${JSON.stringify(got)}`));
  const red = [208, 32, 32], blue = [32, 64, 208], white = [255, 255, 255], green = [32, 160, 64];
  assert.equal(out.held, true);
  near(out.encoded, [red, blue, white], 'shrunk with the encoding');
  near(out.read, [red, blue, white], 'shrunk from the read pictures');
  near(out.changed, [red, blue, green], 'after a change');
  near(out.unchanged, [red, blue, green], 'kept from the last save');
});

// Project files in the browser: the written text, thumbnail sizes, the
// reader's rules, new documents, and a save and load through the real
// server that gives back identical pixels for a layer of every blend mode.
import assert from 'node:assert/strict';
import { e2eSuite } from './helpers.js';

const s = e2eSuite();

// A project text as an object, built in the page from a small list of layers.
const file = (extra = {}) => ({ app: 'Ombrel', format: 'brv', version: 1, width: 40, height: 30, active: 0, layers: [], ...extra });

// A data URL of a w x h PNG filled with one colour (made in the page).
function pngIn(page, w, h, colour) {
  return page.evaluate(([w, h, colour]) => {
    const c = document.createElement('canvas');
    c.width = w; c.height = h;
    const ctx = c.getContext('2d');
    ctx.fillStyle = colour;
    ctx.fillRect(0, 0, w, h);
    return c.toDataURL('image/png');
  }, [w, h, colour]);
}

// Reads a project object into the page; returns what the document became or the error.
function load(page, data, name = 'Loaded', savedName = null) {
  return page.evaluate(async ([data, name, savedName]) => {
    const { project: P, state: S, documentOps: D } = window.__ombrel;
    try {
      const doc = await P.loadDocData(data, name, savedName);
      return {
        name: doc.name, savedName: doc.savedName, size: [doc.width, doc.height], active: doc.active,
        layers: doc.layers.map((l) => ({ ...l })), ids: doc.layers.map((l) => l.id),
        anim: { ...S.anim }, dirty: S.state.dirty, label: document.getElementById('saveState').textContent,
        corner: doc.layers.map((l) => Array.from(D.cv(l).getContext('2d').getImageData(0, 0, 1, 1).data)),
        far: doc.layers.map((l) => Array.from(D.cv(l).getContext('2d').getImageData(doc.width - 1, doc.height - 1, 1, 1).data)),
        studio: !document.getElementById('studio').classList.contains('hidden'),
      };
    } catch (e) {
      return { error: e.message, openName: S.state.doc && S.state.doc.name };
    }
  }, [data, name, savedName]);
}

s.test('a written file is compact, starts with a JPEG "thumb", and thumbnails keep their proportions', async (page) => {
  const out = await page.evaluate(async () => {
    const { project: P } = window.__ombrel;
    const sizes = [];
    let first = null;
    for (const [w, h] of [[4000, 1000], [200, 100]]) {
      P.newDoc('Thumb', w, h, '#f5ecd9');
      const text = P.serialize();
      if (!first) first = text;
      const data = JSON.parse(text);
      const img = new Image();
      img.src = data.thumb;
      await img.decode();
      sizes.push([img.naturalWidth, img.naturalHeight]);
    }
    return { head: first.slice(0, 34), outside: first.replace(/"(?:[^"\\]|\\.)*"/g, ''), keys: Object.keys(JSON.parse(first)), sizes };
  });
  assert.equal(out.head, '{"thumb":"data:image/jpeg;base64,/');
  assert.doesNotMatch(out.outside, /\s/);
  assert.deepEqual(out.keys, ['thumb', 'app', 'format', 'version', 'width', 'height', 'active', 'anim', 'layers']);
  assert.deepEqual(out.sizes, [[360, 90], [200, 100]]);
});

s.test('reading follows the rules for layers, active, lock, anim and foreign files', async (page) => {
  const red = await pngIn(page, 40, 30, '#ff0000');
  const big = await pngIn(page, 80, 60, '#0000ff');
  const small = await pngIn(page, 10, 10, '#00ff00');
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

  await page.evaluate(() => Object.assign(window.__ombrel.state.anim, { onion: true, fps: 12 }));
  const keep = await load(page, file({ layers: [layer()] }));
  assert.deepEqual([keep.anim.onion, keep.anim.fps], [true, 12]);
  const zero = await load(page, file({ anim: { onion: false, fps: 0 }, layers: [layer()] }));
  assert.deepEqual([zero.anim.onion, zero.anim.fps], [false, 8]);

  const foreign = await load(page, { app: 'Somebody else', format: 'zip', width: 40, height: 30, layers: [layer()] });
  assert.equal(foreign.error, undefined);
  assert.deepEqual(foreign.corner, [[255, 0, 0, 255]]);
});

s.test('the unsaved mark after reading depends on where the file belongs', async (page) => {
  const stored = await load(page, file(), 'Stored', 'Stored');
  assert.deepEqual([stored.dirty, stored.label, stored.savedName, stored.studio], [false, '', 'Stored', true]);
  const outside = await load(page, file(), 'Loose', null);
  assert.deepEqual([outside.dirty, outside.label, outside.savedName], [true, '• not saved yet', null]);
});

s.test('files that are not projects, or whose pictures do not decode, leave the open document as it was', async (page) => {
  await page.evaluate(() => window.__ombrel.project.newDoc('Keep me', 50, 50, '#ffffff'));
  for (const bad of [file({ width: 0 }), { width: 40, height: 30 }, file({ layers: undefined })]) {
    const got = await load(page, bad);
    assert.equal(got.error, "That isn't an Ombrel project");
    assert.equal(got.openName, 'Keep me');
  }
  const broken = await load(page, file({ layers: [{ name: 'x', png: 'data:image/png;base64,AAAA' }] }));
  assert.ok(broken.error, 'a broken picture is an error');
  assert.equal(broken.openName, 'Keep me');
});

s.test('new documents: a background layer and "Layer 1", or only "Layer 1" when transparent', async (page) => {
  const out = await page.evaluate(() => {
    const { project: P, documentOps: D, state: S } = window.__ombrel;
    const seen = [];
    for (const bg of ['#f5ecd9', 'transparent']) {
      const doc = P.newDoc('Untitled artwork', 30, 20, bg);
      seen.push({
        layers: doc.layers.map((l) => [l.name, l.id]), active: doc.active,
        px: doc.layers.map((l) => Array.from(D.cv(l).getContext('2d').getImageData(29, 19, 1, 1).data)),
        dirty: S.state.dirty, label: document.getElementById('saveState').textContent,
        history: S.hist.undo.length,
      });
    }
    return seen;
  });
  assert.deepEqual(out[0].layers, [['Background', 1], ['Layer 1', 2]]);
  assert.equal(out[0].active, 1);
  assert.deepEqual(out[0].px, [[0xf5, 0xec, 0xd9, 255], [0, 0, 0, 0]]);
  assert.deepEqual(out[1].layers, [['Layer 1', 1]]);
  assert.equal(out[1].active, 0);
  assert.deepEqual([out[1].dirty, out[1].label, out[1].history], [true, '• not saved yet', 0]);
});

s.test('saving through the server and reading back gives identical pixels for a layer of every blend mode', async (page) => {
  const out = await page.evaluate(async () => {
    const { project: P, documentOps: D, state: S, render: R } = window.__ombrel;
    const { api } = await import('/js/core/api.js');
    const BLENDS = ['source-over', 'multiply', 'screen', 'overlay', 'darken', 'lighten', 'color-dodge', 'color-burn',
      'hard-light', 'soft-light', 'difference', 'exclusion', 'hue', 'saturation', 'color', 'luminosity'];
    const W = 96, H = 64;
    const doc = P.newDoc('Round trip', W, H, 'transparent');
    doc.layers = [];
    BLENDS.forEach((blend, i) => {
      const l = D.makeLayer(`Layer ${blend}`, { blend, opacity: 0.25 + (i % 4) * 0.25, clip: i % 5 === 3, alphaLock: i % 3 === 0, lock: i % 7 === 0, visible: i !== 9 });
      const ctx = D.cv(l).getContext('2d');
      const g = ctx.createLinearGradient(0, 0, W, H);
      g.addColorStop(0, `hsla(${i * 22}, 90%, 50%, 0.1)`);
      g.addColorStop(1, `hsla(${i * 22 + 120}, 70%, 40%, 1)`);
      ctx.fillStyle = g;
      ctx.fillRect(i * 3, 0, W - i * 3, H);
      ctx.fillStyle = `rgba(${i * 15}, 200, ${255 - i * 15}, 0.37)`;
      ctx.beginPath(); ctx.arc(20 + i * 4, 30, 12, 0, Math.PI * 2); ctx.fill();
      doc.layers.push(l);
    });
    doc.active = 6;
    Object.assign(S.anim, { onion: true, fps: 15 });
    const pixels = (d) => d.layers.map((l) => Array.from(D.cv(l).getContext('2d').getImageData(0, 0, W, H).data));
    const before = { px: pixels(doc), props: doc.layers.map(({ id, ...p }) => p), flat: Array.from(R.flatten().getContext('2d').getImageData(0, 0, W, H).data) };
    const text = P.serialize();
    const saved = await api('/api/project?name=' + encodeURIComponent('Round trip'), {
      method: 'POST', headers: { 'Content-Type': 'application/json' }, body: text,
    });
    Object.assign(S.anim, { onion: false, fps: 8 });
    const data = await api('/api/project?name=' + encodeURIComponent('Round trip'));
    const back = await P.loadDocData(data, 'Round trip', 'Round trip');
    return {
      saved, before, sameText: JSON.stringify(data) === text,
      after: { px: pixels(back), props: back.layers.map(({ id, ...p }) => p), flat: Array.from(R.flatten().getContext('2d').getImageData(0, 0, W, H).data) },
      active: back.active, anim: [S.anim.onion, S.anim.fps],
    };
  });
  assert.match(out.saved.path, /Round trip\.brv$/);
  assert.ok(out.sameText, 'the server gives back the text it was given');
  assert.deepEqual(out.after.props, out.before.props);
  out.before.px.forEach((px, i) => assert.ok(px.every((v, k) => v === out.after.px[i][k]), `layer ${out.before.props[i].blend} differs`));
  assert.ok(out.before.flat.every((v, k) => v === out.after.flat[k]), 'the composite differs');
  assert.equal(out.active, 6);
  assert.deepEqual(out.anim, [true, 15]);
});

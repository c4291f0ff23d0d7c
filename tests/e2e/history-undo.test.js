// History in the browser: document and pixel entries, the undo limit, redo
// emptied by a push, size changes, active clamping, and the two hook points
// (a stroke in progress, a free transform in progress).
import assert from 'node:assert/strict';
import { e2eSuite } from './helpers.js';
import {
  studio, fillRect, addLayer, chooseTool, drag, chooseColour, menuPath, readState, brushControls, setField, saveLabel,
} from './harness.js';

const s = e2eSuite();

// Makes a document of w x h with a white background and returns nothing.
function newDoc(page, w = 200, h = 120, bg = '#ffffff') {
  return page.evaluate(([w, h, bg]) => window.__ombrel.project.newDoc('Test', w, h, bg), [w, h, bg]);
}

s.test('deleting a layer and undoing brings its pixels back, though the entry holds none', async (page) => {
  await newDoc(page);
  const out = await page.evaluate(() => {
    const { history: H, documentOps: D, state: S } = window.__ombrel;
    const doc = S.state.doc;
    const layer = D.active();
    H.pxOp(layer, (ctx) => { ctx.fillStyle = '#ff0000'; ctx.fillRect(10, 10, 30, 30); });
    const entry = H.docOp(false, () => { doc.layers.splice(doc.active, 1); doc.active = doc.layers.length - 1; });
    const afterDelete = doc.layers.map((l) => l.name);
    H.undo();
    const back = D.active();
    const px = Array.from(D.cv(back).getContext('2d').getImageData(20, 20, 1, 1).data);
    const namesAfterUndo = S.state.doc.layers.map((l) => l.name);
    H.redo();
    return {
      pixels: [entry.before.pixels, entry.after.pixels], afterDelete, namesAfterUndo, px,
      sameRecordId: back.id === layer.id, afterRedo: S.state.doc.layers.map((l) => l.name),
    };
  });
  assert.deepEqual(out.pixels, [null, null]);
  assert.deepEqual(out.afterDelete, ['Background']);
  assert.deepEqual(out.namesAfterUndo, ['Background', 'Layer 1']);
  assert.ok(out.sameRecordId);
  assert.deepEqual(out.px, [255, 0, 0, 255]);
  assert.deepEqual(out.afterRedo, ['Background']);
});

s.test('the undo limit trims at the next push, and the buttons follow the stacks', async (page) => {
  await page.evaluate(() => {
    // toolbar buttons come with the toolbar; stand-ins with the same ids show the state
    for (const id of ['undoBtn', 'redoBtn']) {
      if (!document.getElementById(id)) {
        const b = document.createElement('button');
        b.id = id;
        document.body.append(b);
      }
    }
  });
  await newDoc(page);
  const out = await page.evaluate(() => {
    const { history: H, documentOps: D, state: S } = window.__ombrel;
    S.prefs.undoMax = 10;
    const layer = D.active();
    const px = () => D.cv(layer).getContext('2d').getImageData(0, 0, 1, 1).data[0];
    for (let i = 1; i <= 11; i++) H.pxOp(layer, (ctx) => { ctx.fillStyle = `rgb(${i},0,0)`; ctx.fillRect(0, 0, 5, 5); });
    const len11 = S.hist.undo.length;
    const undone = [];
    for (let i = 0; i < 10; i++) { H.undo(); undone.push(px()); }
    const buttonsAtBottom = [undoBtn.disabled, redoBtn.disabled];
    H.undo(); // empty: nothing happens
    const stillAtBottom = px();
    for (let i = 0; i < 10; i++) H.redo();
    S.prefs.undoMax = 4; // lowering trims only at the next push
    const beforePush = S.hist.undo.length;
    H.pxOp(layer, (ctx) => ctx.fillRect(50, 50, 2, 2));
    return { len11, undone, buttonsAtBottom, stillAtBottom, beforePush, afterPush: S.hist.undo.length, buttonsEnd: [undoBtn.disabled, redoBtn.disabled] };
  });
  assert.equal(out.len11, 10);
  assert.deepEqual(out.undone, [10, 9, 8, 7, 6, 5, 4, 3, 2, 1]);
  assert.deepEqual(out.buttonsAtBottom, [true, false]);
  assert.equal(out.stillAtBottom, 1); // the first edit fell off the stack
  assert.equal(out.beforePush, 10);
  assert.equal(out.afterPush, 4);
  assert.deepEqual(out.buttonsEnd, [false, true]);
});

s.test('a push after undo empties redo; undo marks the document unsaved and says "Undo"', async (page) => {
  await newDoc(page);
  const out = await page.evaluate(() => {
    const { history: H, documentOps: D, state: S } = window.__ombrel;
    const layer = D.active();
    H.pxOp(layer, (ctx) => ctx.fillRect(0, 0, 4, 4));
    H.pxOp(layer, (ctx) => ctx.fillRect(8, 8, 4, 4));
    S.state.dirty = false;
    H.undo();
    const toast = document.getElementById('toast').textContent;
    const dirty = S.state.dirty;
    const redoBefore = S.hist.redo.length;
    H.docOp(false, () => { S.state.doc.layers[0].name = 'Paper'; });
    return { toast, dirty, redoBefore, redoAfter: S.hist.redo.length };
  });
  out.label = await saveLabel(page);
  assert.equal(out.toast, 'Undo');
  assert.equal(out.dirty, true);
  assert.equal(out.label, '• unsaved');
  assert.equal(out.redoBefore, 1);
  assert.equal(out.redoAfter, 0);
});

s.test('undo of a canvas-size change restores size and pixels, drops the selection and fits the view', async (page) => {
  await newDoc(page, 200, 120);
  const out = await page.evaluate(async () => {
    const { history: H, documentOps: D, state: S, viewOps: V } = window.__ombrel;
    const doc = S.state.doc;
    H.pxOp(D.active(), (ctx) => { ctx.fillStyle = '#00ff00'; ctx.fillRect(190, 110, 10, 10); });
    const fitted = { ...S.view };
    // canvas size: every layer cut to 100 x 60
    H.docOp(true, () => {
      for (const l of doc.layers) {
        const c = D.cv(l);
        const copy = document.createElement('canvas');
        copy.width = c.width; copy.height = c.height;
        copy.getContext('2d').drawImage(c, 0, 0);
        c.width = 100; c.height = 60;
        c.getContext('2d').drawImage(copy, 0, 0);
      }
      doc.width = 100; doc.height = 60;
    });
    V.zoomAt(10, 10, 3);
    S.state.sel = { path: 'a selection' };
    H.undo();
    const layer = D.active();
    const c = D.cv(layer);
    return {
      size: [doc.width, doc.height, c.width, c.height, S.work.view.width, S.work.view.height],
      px: Array.from(c.getContext('2d').getImageData(195, 115, 1, 1).data),
      sel: S.state.sel,
      viewBack: Math.abs(S.view.scale - fitted.scale) < 1e-9 && S.view.rot === 0,
      status: document.getElementById('stSize').textContent,
    };
  });
  assert.deepEqual(out.size, [200, 120, 200, 120, 200, 120]);
  assert.deepEqual(out.px, [0, 255, 0, 255]);
  assert.equal(out.sel, null);
  assert.ok(out.viewBack);
  assert.equal(out.status, '200 × 120 px');
});

s.test('a deep entry keeps only the layers it changed, and undo and redo give every layer back', async (page) => {
  await newDoc(page, 1000, 800);
  const out = await page.evaluate(() => {
    const { history: H, documentOps: D, state: S } = window.__ombrel;
    const doc = S.state.doc;
    // three layers: background, a red square, a blue square above it
    const top = D.makeLayer('Top');
    doc.layers.push(top);
    D.cv(doc.layers[1]).getContext('2d').fillRect(100, 100, 50, 50);
    const red = D.cv(doc.layers[1]).getContext('2d');
    red.fillStyle = '#ff0000'; red.fillRect(100, 100, 50, 50);
    const blue = D.cv(top).getContext('2d');
    blue.fillStyle = '#0000ff'; blue.fillRect(120, 120, 50, 50);
    doc.active = 2;
    // merge down: draw the top layer onto the one below, remove it
    const e = H.docOp(true, () => {
      D.cv(doc.layers[1]).getContext('2d').drawImage(D.cv(top), 0, 0);
      doc.layers.splice(2, 1);
      doc.active = 1;
    });
    const kept = {
      before: [[...e.before.pixels.keys()], [...e.before.patches.keys()]],
      after: [[...e.after.pixels.keys()], [...e.after.patches.keys()]],
      bytes: e.bytes,
    };
    const at = (l, x, y) => Array.from(D.cv(l).getContext('2d').getImageData(x, y, 1, 1).data);
    const merged = doc.layers[1];
    const afterMerge = at(merged, 160, 160);
    H.undo();
    const undone = [S.state.doc.layers.length, at(merged, 160, 160), at(merged, 110, 110), at(S.state.doc.layers[2], 160, 160)];
    H.redo();
    return { kept, afterMerge, undone, redone: [S.state.doc.layers.length, at(S.state.doc.layers[1], 160, 160)], whole: 1000 * 800 * 4 };
  });
  assert.deepEqual(out.kept.before, [[], [2]]);
  assert.deepEqual(out.kept.after, [[], [2]]);
  assert.ok(out.kept.bytes < out.whole / 10, `deep entry keeps ${out.kept.bytes} bytes`);
  assert.deepEqual(out.afterMerge, [0, 0, 255, 255]);
  assert.deepEqual(out.undone, [3, [0, 0, 0, 0], [255, 0, 0, 255], [0, 0, 255, 255]]);
  assert.deepEqual(out.redone, [2, [0, 0, 255, 255]]);
});

s.test('a restored snapshot with active beyond the list selects the top layer', async (page) => {
  await newDoc(page);
  const out = await page.evaluate(() => {
    const { history: H, state: S } = window.__ombrel;
    const snap = H.snapshot(false);
    snap.active = 7;
    H.restore(snap);
    const first = S.state.doc.active;
    H.restore(snap); // the snapshot itself is never handed out: restoring twice works
    S.state.doc.layers[0].name = 'changed';
    return { first, again: S.state.doc.active, snapName: snap.layers[0].name };
  });
  assert.equal(out.first, 1);
  assert.equal(out.again, 1);
  assert.equal(out.snapName, 'Background');
});

s.test('undo and redo wait while a stroke is in progress', async (page) => {
  await newDoc(page);
  const out = await page.evaluate(() => {
    const { history: H, documentOps: D, state: S } = window.__ombrel;
    const layer = D.active();
    H.pxOp(layer, (ctx) => ctx.fillRect(0, 0, 4, 4));
    H.pxOp(layer, (ctx) => ctx.fillRect(8, 8, 4, 4));
    S.state.busyStroke = true;
    H.undo();
    const duringStroke = S.hist.undo.length;
    S.state.busyStroke = false;
    H.undo();
    S.state.busyStroke = true;
    H.redo();
    const redoDuringStroke = S.hist.redo.length;
    S.state.busyStroke = false;
    H.redo();
    return { duringStroke, redoDuringStroke, after: S.hist.undo.length };
  });
  assert.equal(out.duringStroke, 2);
  assert.equal(out.redoDuringStroke, 1);
  assert.equal(out.after, 2);
});

s.test('pixel entries keep only changed tiles; whole-copy entries are cut down too', async (page) => {
  await newDoc(page, 2000, 1500);
  const out = await page.evaluate(() => {
    const { history: H, documentOps: D, state: S } = window.__ombrel;
    const layer = D.active();
    const c = D.cv(layer);
    const dab = H.pxOp(layer, (ctx) => { ctx.beginPath(); ctx.arc(1000, 700, 30, 0, Math.PI * 2); ctx.fill(); });
    const hinted = H.pxOp(layer, (ctx) => { ctx.fillRect(0, 0, 2000, 1500); }, { x: 100, y: 100, w: 10, h: 10 });
    const outside = Array.from(c.getContext('2d').getImageData(500, 500, 1, 1).data);
    // a move-style edit: the caller keeps its own before copy, then pushHist
    const before = document.createElement('canvas');
    before.width = c.width; before.height = c.height;
    before.getContext('2d').drawImage(c, 0, 0);
    c.getContext('2d').fillRect(1930, 1410, 20, 20);
    const after = document.createElement('canvas');
    after.width = c.width; after.height = c.height;
    after.getContext('2d').drawImage(c, 0, 0);
    const moved = H.pushHist({ t: 'px', id: layer.id, before, after });
    const at = (x, y) => c.getContext('2d').getImageData(x, y, 1, 1).data[3];
    H.undo();
    const undone = [at(1935, 1415), at(105, 105), at(1000, 700)];
    H.undo();
    H.undo();
    const allUndone = [at(105, 105), at(1000, 700)];
    H.redo(); H.redo(); H.redo();
    return {
      dab: [dab.tiles.length, dab.bytes], hinted: hinted.tiles.length, outside,
      moved: [moved.tiles.length, 'before' in moved && moved.before !== undefined], undone, allUndone,
      redone: [at(1935, 1415), at(105, 105), at(1000, 700)],
      whole: 2 * 2000 * 1500 * 4,
    };
  });
  assert.ok(out.dab[0] >= 1 && out.dab[0] <= 4, `dab tiles ${out.dab[0]}`);
  assert.ok(out.dab[1] < out.whole / 100, `dab bytes ${out.dab[1]}`);
  assert.equal(out.hinted, 1);
  assert.deepEqual(out.outside, [0, 0, 0, 0]); // the hint clips the drawing
  assert.deepEqual(out.moved, [1, false]);
  assert.deepEqual(out.undone, [0, 255, 255]);
  assert.deepEqual(out.allUndone, [0, 0]);
  assert.deepEqual(out.redone, [255, 255, 255]);
});

s.test('an edit that throws changes nothing and records nothing', async (page) => {
  await newDoc(page);
  const out = await page.evaluate(() => {
    const { history: H, documentOps: D, state: S } = window.__ombrel;
    const layer = D.active();
    const errors = [];
    try { H.pxOp(layer, (ctx) => { ctx.fillRect(0, 0, 50, 50); throw new Error('half-way'); }); } catch (e) { errors.push(e.message); }
    try { H.docOp(false, () => { S.state.doc.layers.pop(); throw new Error('half-way'); }); } catch (e) { errors.push(e.message); }
    return {
      errors, alpha: D.cv(layer).getContext('2d').getImageData(10, 10, 1, 1).data[3],
      layers: S.state.doc.layers.length, entries: S.hist.undo.length,
    };
  });
  assert.deepEqual(out.errors, ['half-way', 'half-way']);
  assert.equal(out.alpha, 0);
  assert.equal(out.layers, 2);
  assert.equal(out.entries, 0);
});

// A fingerprint of the whole document: the layer names in order and a hash of
// every layer's pixels, so two states compare bit for bit.
function docPrint(page) {
  return readState(page, (o) => o.state.state.doc.layers.map((l) => {
    const c = o.documentOps.cv(l);
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let h = 2166136261;
    for (let i = 0; i < d.length; i++) h = Math.imul(h ^ d[i], 16777619);
    return `${l.name}:${h >>> 0}`;
  }).join(' '));
}

s.test('undo and redo through the edits that keep only their touched area give the pixels back bit for bit', async (page) => {
  const at = await studio(page, 160, 120);
  await fillRect(page, at, '#c03020', [10, 10, 90, 70]);
  await addLayer(page);
  await fillRect(page, at, '#2060d0', [60, 40, 80, 60]);
  const entries = () => readState(page, (o) => o.state.hist.undo.length);
  const cases = [
    ['a smudge stroke', async () => {
      await chooseTool(page, 'smudge');
      await drag(page, at, [50, 50], [120, 70], { steps: 10 });
    }],
    ['a move of a selection', async () => {
      await chooseTool(page, 'select');
      await page.click('[data-opt="selMode"] button[data-value="rect"]');
      await drag(page, at, [55, 35], [100, 80]);
      await chooseTool(page, 'move');
      await drag(page, at, [70, 50], [40, 30]);
      await page.keyboard.press('Control+d');
    }],
    ['a move of the whole layer', async () => {
      await chooseTool(page, 'move');
      await drag(page, at, [70, 50], [85, 58]);
    }],
    ['a bucket fill', async () => {
      await chooseColour(page, '#30a040');
      await chooseTool(page, 'fill');
      await page.mouse.click(at.x + 5, at.y + 110);
    }],
    ['a bucket fill in the transparent colour (it erases)', async () => {
      await page.click('#transSwatch');
      await page.waitForFunction(() => window.__ombrel.state.state.transparentMode);
      await page.mouse.click(at.x + 70, at.y + 50);
      await page.click('#transSwatch');
    }],
    ['a bucket fill at half opacity (blended by the canvas)', async () => {
      await chooseColour(page, '#8040c0');
      await brushControls(page, { opacity: 50 });
      await page.mouse.click(at.x + 150, at.y + 5);
      await brushControls(page, { opacity: 100 });
    }],
    ['a new layer cut from a selection', async () => {
      await chooseTool(page, 'select');
      await drag(page, at, [20, 20], [90, 90]);
      await menuPath(page, 'Layer', 'New layer from selection (cut)');
      await page.keyboard.press('Control+d');
    }],
    ['merge down', async () => {
      await menuPath(page, 'Layer', 'Merge down');
    }],
  ];
  for (const [name, edit] of cases) {
    const before = await docPrint(page);
    const n = await entries();
    await edit();
    await page.waitForFunction((n) => window.__ombrel.state.hist.undo.length === n + 1, n);
    const after = await docPrint(page);
    assert.notEqual(after, before, `${name} changes the picture`);
    await page.keyboard.press('Control+z');
    await page.waitForFunction((n) => window.__ombrel.state.hist.undo.length === n, n);
    assert.equal(await docPrint(page), before, `${name}: undo`);
    await page.keyboard.press('Control+y');
    await page.waitForFunction((n) => window.__ombrel.state.hist.undo.length === n + 1, n);
    assert.equal(await docPrint(page), after, `${name}: redo`);
  }
});

s.test('the byte budget drops the oldest steps; undo walks back through the kept ones and stops there', async (page) => {
  await newDoc(page, 200, 120);
  const out = await page.evaluate(async () => {
    const { history: H, documentOps: D, state: S } = window.__ombrel;
    const { stackBytes } = window.__ombrel.histStack;
    const layer = D.active();
    const ctx = D.cv(layer).getContext('2d');
    const red = () => ctx.getImageData(0, 0, 1, 1).data[0];
    // each full-layer fill keeps 2 x 200 x 120 x 4 bytes; the budget holds two
    S.prefs.undoBytes = 2.5 * 2 * 200 * 120 * 4;
    for (let i = 1; i <= 6; i++) H.pxOp(layer, (c) => { c.fillStyle = `rgb(${i * 10},0,0)`; c.fillRect(0, 0, 200, 120); });
    const kept = [S.hist.undo.length, stackBytes(S.hist) <= S.prefs.undoBytes];
    const seen = [];
    for (let i = 0; i < 4; i++) { H.undo(); seen.push(red()); }
    return { kept, seen };
  });
  assert.deepEqual(out.kept, [2, true]);
  assert.deepEqual(out.seen, [50, 40, 40, 40], 'back to the fourth fill, then nothing more to take back');
});

s.test('a filter inside a small selection of a large layer records only the selection and undoes bit for bit', async (page) => {
  await newDoc(page, 1600, 1200);
  // diagonal stripes for the blur to smear, and a soft-edged ellipse at a fractional place
  // (set up through the handle: no tool draws a selection at fractional coordinates)
  const reach = await readState(page, (o) => {
    const c = o.documentOps.cv(o.documentOps.active());
    const ctx = c.getContext('2d');
    ctx.strokeStyle = '#203080';
    ctx.lineWidth = 5;
    for (let k = -1200; k < 1600; k += 14) { ctx.beginPath(); ctx.moveTo(k, 0); ctx.lineTo(k + 1200, 1200); ctx.stroke(); }
    const path = new Path2D();
    path.ellipse(800.4, 600.7, 70.3, 45.6, 0, 0, Math.PI * 2);
    o.selection.setSelPath(path, { x: 730.1, y: 555.1, w: 140.6, h: 91.2 });
    o.state.hist.undo.length = 0;
    return o.selection.selReach();
  });
  const before = await docPrint(page);
  // what the filter should make: the blur inside the selection over the layer outside it
  const want = await page.evaluate(async () => {
    const o = window.__ombrel;
    const { FILTERS } = o.filterRun;
    const { withSelection } = o.filterDialog;
    const { copyCanvas } = o.canvas;
    const layer = o.documentOps.active();
    const source = copyCanvas(o.documentOps.cv(layer));
    const out = withSelection(source, FILTERS.gblur.run(source, { r: 6 }, {}));
    const d = out.getContext('2d').getImageData(0, 0, out.width, out.height).data;
    let h = 2166136261;
    for (let i = 0; i < d.length; i++) h = Math.imul(h ^ d[i], 16777619);
    return `${layer.name}:${h >>> 0}`;
  });
  await menuPath(page, 'Filter', 'Gaussian Blur…');
  await page.waitForFunction(() => document.getElementById('formDialog').open);
  await setField(page, '#f_r_n', 6);
  await page.click('#fdOk');
  await page.waitForFunction(() => window.__ombrel.state.hist.undo.length === 1, null, { timeout: 60000 });
  const after = await docPrint(page);
  assert.ok(after.includes(want), `the blur reaches the soft edge of the selection: ${after} ${want}`);
  const tiles = await readState(page, (o) => o.state.hist.undo[0].tiles.map((t) => [t.x, t.y, t.x + t.w, t.y + t.h]));
  assert.ok(tiles.length > 0);
  for (const [x0, y0, x1, y1] of tiles) {
    assert.ok(x1 > reach.x && y1 > reach.y && x0 < reach.x + reach.w && y0 < reach.y + reach.h, `tile ${x0},${y0} lies outside the selection`);
  }
  await page.keyboard.press('Control+z');
  await page.waitForFunction(() => window.__ombrel.state.hist.undo.length === 0);
  assert.equal(await docPrint(page), before, 'undo');
  await page.keyboard.press('Control+y');
  await page.waitForFunction(() => window.__ombrel.state.hist.undo.length === 1);
  assert.equal(await docPrint(page), after, 'redo');
});

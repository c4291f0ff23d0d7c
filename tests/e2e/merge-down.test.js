// Merge down (Ctrl+E) over a table of stored stacks: clipping groups, blend
// modes, opacities, hidden and locked layers. The flattened picture after the
// merge equals the one before, or the merge is refused with its reason and the
// stack stays as it was.
import assert from 'node:assert/strict';
import { e2eSuite, makeHome } from './helpers.js';
import { writeProject, openCard } from './studio-input.js';
import { nextFrames } from './harness.js';
import {
  MERGE_LOCKED_MSG, MERGE_HIDDEN_BELOW_MSG, MERGE_CLIP_MSG, MERGE_BLEND_MSG,
} from '../../public/js/features/merge-rule.js';

const W = 40, H = 30;

// Pixel functions of the fixture layers: (x, y) -> [r, g, b, a].
const PX = {
  white: () => [255, 255, 255, 255],
  left: (x) => (x < 20 ? [20, 160, 60, 255] : [0, 0, 0, 0]), // hard-edged left half
  right: (x) => (x >= 10 ? [30, 60, 220, 255] : [0, 0, 0, 0]), // overlaps the left half
  band: (x, y) => (y >= 5 && y < 20 ? [240, 200, 20, 255] : [0, 0, 0, 0]),
  soft: (x) => [200, 40, 40, Math.min(255, x * 8)], // a ramp of partial alpha
};
const L = (px, props = {}) => ({ px: PX[px], name: px, ...props });

// Stacks bottom first; the active layer is the top one. `refuse` is the expected message.
const CASES = [
  { name: 'plain layers at 50 % and 60 %', layers: [L('white'), L('left', { opacity: 0.5 }), L('right', { opacity: 0.6 })] },
  { name: 'a clipping layer onto another of its group', layers: [L('white'), L('left'), L('right', { clip: true }), L('band', { clip: true, opacity: 0.7 })] },
  { name: 'a faded clipping layer into its base', layers: [L('white'), L('left'), L('right', { clip: true, opacity: 0.5 })] },
  { name: 'a screen clipping layer into a hard-edged base', layers: [L('white'), L('left'), L('right', { clip: true, blend: 'screen' })] },
  { name: 'a multiply layer onto an opaque one', layers: [L('white'), L('right', { blend: 'multiply' })] },
  { name: 'a multiply layer beyond the paint below', layers: [L('left'), L('right', { blend: 'multiply' })], refuse: MERGE_BLEND_MSG },
  { name: 'onto a multiply layer', layers: [L('white'), L('left', { blend: 'multiply' }), L('right')], refuse: MERGE_BLEND_MSG },
  { name: 'a base whose clipping layers would spread', layers: [L('white'), L('left'), L('right'), L('band', { clip: true })], active: 2, refuse: MERGE_CLIP_MSG },
  { name: 'clipping layers over a soft-edged base', layers: [L('white'), L('soft'), L('band', { clip: true }), L('left', { clip: true })], refuse: MERGE_CLIP_MSG },
  { name: 'onto a hidden layer', layers: [L('white'), L('left', { visible: false }), L('right')], refuse: MERGE_HIDDEN_BELOW_MSG },
  { name: 'onto a locked layer', layers: [L('white'), L('left', { lock: true }), L('right')], refuse: MERGE_LOCKED_MSG },
];

const projectName = (i) => `Merge case ${i + 1}`;

const home = makeHome();
CASES.forEach((c, i) => writeProject(home.projects, projectName(i), {
  width: W, height: H, active: c.active ?? c.layers.length - 1, layers: c.layers,
}));
const s = e2eSuite({ host: { dirs: home } });

// The flattened picture's bytes and the layer names.
function picture(page) {
  return page.evaluate(() => {
    const { render, state } = window.__ombrel;
    const c = render.flatten();
    return {
      bytes: c.getContext('2d').getImageData(0, 0, c.width, c.height).data,
      names: state.state.doc.layers.map((l) => l.name),
    };
  }).then((r) => ({ ...r, bytes: Array.from(r.bytes) }));
}

// The largest channel difference between two byte lists and where it is.
function largestDiff(a, b) {
  let worst = { d: 0, at: -1 };
  for (let i = 0; i < a.length; i++) {
    const d = Math.abs(a[i] - b[i]);
    if (d > worst.d) worst = { d, at: i };
  }
  return worst;
}

CASES.forEach((c, i) => {
  s.test(`merge down: ${c.name}`, async (page) => {
    await openCard(page, projectName(i));
    const was = await picture(page);
    await page.keyboard.press('Control+e');
    await nextFrames(page, 2);
    const now = await picture(page);
    const worst = largestDiff(was.bytes, now.bytes);
    assert.ok(worst.d <= 2, `the picture changed by ${worst.d} at pixel ${Math.floor(worst.at / 4)}`);
    if (c.refuse) {
      assert.equal(await page.textContent('#toast'), c.refuse);
      assert.deepEqual(now.names, was.names, 'the stack stays');
      return;
    }
    assert.equal(now.names.length, was.names.length - 1, 'one layer fewer');
    await page.keyboard.press('Control+z');
    assert.deepEqual((await picture(page)).names, was.names, 'undo brings the layer back');
  });
});

// Merges that touch only some tiles of a document several tiles wide: the
// lower layer equals a merge of the whole layers drawn by hand, and undo and
// redo give back both layers' pixels exactly.
const TILED = [
  { name: 'a small patch onto a full layer', below: { opacity: 1 }, top: { opacity: 0.7 } },
  { name: 'onto a faded layer whose paint lies elsewhere', below: { opacity: 0.4 }, top: { opacity: 1 } },
  { name: 'a multiply patch onto an opaque layer', below: { opacity: 1 }, top: { blend: 'multiply', opacity: 0.8 } },
  { name: 'a clipping patch into its base', below: { opacity: 1 }, top: { clip: true, opacity: 0.6 } },
];
TILED.forEach((c) => {
  s.test(`merge down of part of a large layer: ${c.name}`, async (page) => {
    const out = await page.evaluate(async (c) => {
      const { mergeDown } = await import('/js/features/layer-ops.js');
      const { project, documentOps: D, history: H, state: S } = window.__ombrel;
      project.newDoc('Tiles', 300, 200, 'transparent');
      const doc = S.state.doc;
      const [below] = doc.layers;
      const top = D.makeLayer('top', c.top);
      doc.layers.push(top);
      Object.assign(below, c.below);
      const lo = D.cv(below).getContext('2d');
      lo.fillStyle = 'rgba(20, 160, 60, 1)';
      lo.fillRect(0, 0, 300, 200);
      lo.clearRect(200, 0, 100, 200); // the right third stays empty
      const hi = D.cv(top).getContext('2d');
      hi.fillStyle = 'rgba(200, 40, 40, 0.8)';
      hi.beginPath(); hi.arc(150, 100, 30, 0, Math.PI * 2); hi.fill(); // crosses tile edges
      doc.active = 1;
      const bytes = (l) => Array.from(D.cv(l).getContext('2d').getImageData(0, 0, 300, 200).data);
      // the whole-layer merge the tiles must match
      const ref = document.createElement('canvas');
      ref.width = 300; ref.height = 200;
      const r = ref.getContext('2d', { willReadFrequently: true });
      r.globalAlpha = below.opacity;
      r.drawImage(D.cv(below), 0, 0);
      let src = D.cv(top);
      if (top.clip) {
        src = document.createElement('canvas');
        src.width = 300; src.height = 200;
        const k = src.getContext('2d');
        k.drawImage(D.cv(top), 0, 0);
        k.globalCompositeOperation = 'destination-in';
        k.drawImage(D.cv(below), 0, 0);
      }
      r.globalAlpha = top.opacity;
      r.globalCompositeOperation = top.blend || 'source-over';
      r.drawImage(src, 0, 0);
      const want = Array.from(r.getImageData(0, 0, 300, 200).data);
      const was = [bytes(below), bytes(top)];
      const n = S.hist.undo.length;
      mergeDown();
      const merged = bytes(below);
      const one = S.hist.undo.length === n + 1 && doc.layers.length === 1;
      H.undo();
      const undone = [bytes(below), bytes(top)];
      const undoneOpacity = doc.layers[0].opacity;
      H.redo();
      const redone = bytes(below);
      H.undo();
      const again = bytes(below);
      let differs = 0;
      for (let i = 0; i < want.length; i++) if (want[i] !== merged[i]) differs++;
      return {
        one, differs,
        undone: undone[0].join() === was[0].join() && undone[1].join() === was[1].join(),
        undoneOpacity, redone: redone.join() === merged.join(), again: again.join() === was[0].join(),
      };
    }, c);
    assert.ok(out.one, 'one entry, one layer left');
    assert.equal(out.differs, 0, 'the merged layer equals a merge of the whole layers');
    assert.ok(out.undone, 'undo gives back both layers exactly');
    assert.equal(out.undoneOpacity, c.below.opacity);
    assert.ok(out.redone, 'redo gives the merged pixels exactly');
    assert.ok(out.again, 'a second undo gives the lower layer back exactly');
  }, { pageOptions: { modules: true } }); // imports the page's own layer operations
});

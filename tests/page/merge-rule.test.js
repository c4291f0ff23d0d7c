// Merge down: which stacks merge (and how) and which are refused, and the pixel conditions.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  mergeDownPlan, mergeKeepsPicture, MERGE_BOTTOM_MSG, MERGE_LOCKED_MSG, MERGE_HIDDEN_BELOW_MSG,
  MERGE_HIDDEN_MSG, MERGE_CLIP_MSG, MERGE_BLEND_MSG,
} from '../../public/js/features/merge-rule.js';

// A layer record from a short code: "c" clips, "h" hidden, "l" locked, "m" multiply, "50" opacity 0.5.
function L(code = '') {
  const f = code.split(' ');
  return {
    clip: f.includes('c'), visible: !f.includes('h'), lock: f.includes('l'),
    blend: f.includes('m') ? 'multiply' : 'source-over', opacity: f.includes('50') ? 0.5 : 1,
  };
}

test('merge down plans: what merges how, and what is refused with which reason', () => {
  // stack bottom first; the active layer is `at`
  const cases = [
    { name: 'the bottom layer', stack: ['', ''], at: 0, want: { refuse: MERGE_BOTTOM_MSG } },
    { name: 'two plain layers', stack: ['', ''], at: 1, want: { kind: 'over', check: null } },
    { name: 'opacities of both', stack: ['50', '50'], at: 1, want: { kind: 'over', check: null } },
    { name: 'a locked target', stack: ['l', ''], at: 1, want: { refuse: MERGE_LOCKED_MSG } },
    { name: 'a locked upper layer merges', stack: ['', 'l'], at: 1, want: { kind: 'over', check: null } },
    { name: 'a hidden target', stack: ['h', ''], at: 1, want: { refuse: MERGE_HIDDEN_BELOW_MSG } },
    { name: 'a hidden upper layer', stack: ['', 'h'], at: 1, want: { refuse: MERGE_HIDDEN_MSG } },
    { name: 'a base with clipping layers above', stack: ['', '', 'c'], at: 1, want: { refuse: MERGE_CLIP_MSG } },
    { name: 'a base with a hidden clipping layer above', stack: ['', '', 'c h'], at: 1, want: { refuse: MERGE_CLIP_MSG } },
    { name: 'an unclipped layer onto a clipping one', stack: ['', 'c', ''], at: 2, want: { refuse: MERGE_CLIP_MSG } },
    { name: 'onto a multiply layer', stack: ['m', ''], at: 1, want: { refuse: MERGE_BLEND_MSG } },
    { name: 'a multiply layer onto a plain one', stack: ['', 'm'], at: 1, want: { kind: 'over', check: { rule: 'opaque', msg: MERGE_BLEND_MSG } } },
    { name: 'a multiply layer onto a faded one', stack: ['50', 'm'], at: 1, want: { refuse: MERGE_BLEND_MSG } },
    { name: 'a clipping layer into its base', stack: ['', 'c'], at: 1, want: { kind: 'clip-into-base', check: null } },
    { name: 'into a faded base', stack: ['50', 'c 50'], at: 1, want: { kind: 'clip-into-base', check: null } },
    { name: 'into a base, more clipping above', stack: ['', 'c', 'c'], at: 1, want: { kind: 'clip-into-base', check: { rule: 'hard', msg: MERGE_CLIP_MSG } } },
    { name: 'into a faded base, more clipping above', stack: ['50', 'c', 'c'], at: 1, want: { refuse: MERGE_CLIP_MSG } },
    { name: 'a multiply clipping layer into its base', stack: ['', 'c m'], at: 1, want: { kind: 'clip-into-base', check: { rule: 'hard', msg: MERGE_BLEND_MSG } } },
    { name: 'into a multiply base', stack: ['m', 'c'], at: 1, want: { refuse: MERGE_BLEND_MSG } },
    { name: 'a clipping layer onto another of its group', stack: ['', '', 'c', 'c'], at: 3, want: { kind: 'clip-onto-clip', check: { rule: 'overlap', base: 1, msg: MERGE_CLIP_MSG } } },
    { name: 'clipping layers with a blend mode', stack: ['', 'c', 'c m'], at: 2, want: { refuse: MERGE_BLEND_MSG } },
    { name: 'the bottom layer clips to nothing, so a clipping layer above it is its group', stack: ['c', 'c'], at: 1, want: { kind: 'clip-into-base', check: null } },
  ];
  for (const c of cases) assert.deepEqual(mergeDownPlan(c.stack.map(L), c.at), c.want, c.name);
});

test('merge pixel conditions read only where the upper layer has paint', () => {
  // alpha bytes as RGBA with only the alpha set
  const rgba = (alphas) => Uint8ClampedArray.from(alphas.flatMap((a) => [0, 0, 0, a]));
  const cases = [
    { rule: 'opaque', upper: [0, 9, 255], lower: [0, 255, 255], ok: true },
    { rule: 'opaque', upper: [0, 9, 255], lower: [0, 255, 254], ok: false },
    { rule: 'opaque', upper: [9], lower: [0], ok: false },
    { rule: 'hard', upper: [9, 9, 0], lower: [0, 255, 128], ok: true },
    { rule: 'hard', upper: [9], lower: [128], ok: false },
    { rule: 'overlap', upper: [9, 9, 9, 0], lower: [0, 9, 9, 9], base: [128, 255, 0, 128], ok: true },
    { rule: 'overlap', upper: [9], lower: [9], base: [128], ok: false },
  ];
  for (const c of cases) {
    assert.equal(mergeKeepsPicture(c.rule, rgba(c.upper), rgba(c.lower), c.base ? rgba(c.base) : null), c.ok, JSON.stringify(c));
  }
});

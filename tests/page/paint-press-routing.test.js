// The viewport's routing owns the press: a fake tool driven through the real
// pointer handlers and the Escape key, with a refused press, a cancel and a
// second pointer that must not touch the press in progress.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

// The little of the page the routing touches: the viewport at the window's
// top-left, the studio showing, no dialog or menu open.
const elements = {
  viewport: { getBoundingClientRect: () => ({ left: 0, top: 0, width: 400, height: 300 }), setPointerCapture() {}, style: {} },
  studio: { classList: { contains: () => false } },
};
globalThis.document = {
  getElementById: (id) => elements[id] ?? null,
  querySelector: () => null,
  querySelectorAll: () => [],
  activeElement: null,
  body: {},
};
globalThis.requestAnimationFrame = () => 0;

const { state, input } = await import('../../public/js/state.js');
const { TOOLS } = await import('../../public/js/paint/tools/index.js');
const { onPointerDown, onPointerMove, onPointerUp, onPointerCancel } = await import('../../public/js/paint/input.js');
const { onKeyDown } = await import('../../public/js/ui/keyboard.js');

// A tool that records what the routing calls, by press number.
const calls = [];
let presses = 0;
const fakeTool = {
  refuse: false,
  down(p) {
    calls.push(['down', p.x]);
    if (this.refuse) return undefined;
    const press = { n: ++presses, cancel: () => calls.push(['cancel', press.n]) };
    return press;
  },
  move(press, p) { calls.push(['move', press.n, p.x]); },
  up(press, p) { calls.push(['up', press.n, p.x]); },
};

let clock = 1000;
// A pointer event at window x (document x at the view's scale 1) for pointer id.
function pointer(id, x, type = 'pen') {
  clock += 16;
  return {
    pointerId: id, pointerType: type, button: 0, clientX: x, clientY: 50, pressure: 0.5,
    timeStamp: clock, altKey: false, shiftKey: false, preventDefault() {},
  };
}

const down = (id, x, type) => onPointerDown(pointer(id, x, type));
const move = (id, x, type) => onPointerMove(pointer(id, x, type));
const up = (id, x, type) => onPointerUp(pointer(id, x, type));
const pressing = () => [state.busyStroke, state.toolState !== null];

beforeEach(() => {
  TOOLS.fake = fakeTool;
  fakeTool.refuse = false;
  calls.length = 0;
  presses = 0;
  state.doc = { width: 400, height: 300, layers: [], active: 0 };
  state.tool = 'fake';
  Object.assign(state, { busyStroke: false, toolState: null, livePreview: null });
  input.pointers.clear();
  input.pressPointer = null;
});

test('a press goes down, moves and up with the state its down returned, then is over', () => {
  down(1, 10);
  assert.deepEqual(pressing(), [true, true]);
  move(1, 20);
  up(1, 30);
  assert.deepEqual(calls, [['down', 10], ['move', 1, 20], ['up', 1, 30]]);
  assert.deepEqual(pressing(), [false, false]);
});

test('a tool refuses a press by returning nothing: no press, no move or up follows', () => {
  fakeTool.refuse = true;
  down(1, 10);
  assert.deepEqual(pressing(), [false, false]);
  move(1, 20);
  up(1, 30);
  assert.deepEqual(calls, [['down', 10]]);
  fakeTool.refuse = false;
  down(2, 40);
  assert.deepEqual(pressing(), [true, true], 'the next press is taken as usual');
});

test('Escape cancels the press: its cancel runs once and nothing of it follows', () => {
  down(1, 10);
  move(1, 20);
  onKeyDown({ key: 'Escape', target: null, defaultPrevented: false, isComposing: false, preventDefault() {} });
  assert.deepEqual(pressing(), [false, false]);
  move(1, 30);
  up(1, 40);
  assert.deepEqual(calls, [['down', 10], ['move', 1, 20], ['cancel', 1]]);
});

test('a second pointer neither starts, moves, ends nor cancels the press in progress', () => {
  const cases = [
    { name: 'a palm that touches, moves and lifts', other: (id) => { down(id, 200, 'touch'); move(id, 210, 'touch'); up(id, 220, 'touch'); } },
    { name: 'a palm the system cancels', other: (id) => { down(id, 200, 'touch'); onPointerCancel(pointer(id, 200, 'touch')); } },
    { name: 'a mouse click', other: (id) => { down(id, 200, 'mouse'); up(id, 200, 'mouse'); } },
  ];
  for (const c of cases) {
    calls.length = 0;
    down(1, 10);
    const n = presses;
    c.other(7);
    assert.deepEqual(pressing(), [true, true], `${c.name}: the press goes on`);
    move(1, 20);
    up(1, 30);
    assert.deepEqual(calls, [['down', 10], ['move', n, 20], ['up', n, 30]], c.name);
    assert.deepEqual(pressing(), [false, false], `${c.name}: the pen's release ends it`);
  }
});

test('a finger that began a press ends it when it lifts during a later two-finger gesture', () => {
  down(1, 10, 'touch');
  clock += 400; // past the moment a second finger cancels the press
  down(2, 200, 'touch');
  assert.deepEqual(pressing(), [true, true], 'a late second finger keeps the press');
  up(1, 12, 'touch');
  assert.deepEqual(pressing(), [false, false]);
  up(2, 200, 'touch');
  assert.deepEqual(calls, [['down', 10], ['up', 1, 12]]);
});

test('the system cancelling the pointer of the press cancels it', () => {
  down(1, 10);
  onPointerCancel(pointer(1, 10));
  assert.deepEqual(calls, [['down', 10], ['cancel', 1]]);
  assert.deepEqual(pressing(), [false, false]);
});

test('only the input routing writes the press fields', () => {
  const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../public/js');
  const writers = [];
  const walk = (dir) => {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
      const full = path.join(dir, entry.name);
      if (entry.isDirectory()) { walk(full); continue; }
      const rel = path.relative(root, full).split(path.sep).join('/');
      const src = fs.readFileSync(full, 'utf8');
      if (rel !== 'paint/input.js' && /\bstate\.(busyStroke|toolState)\s*=[^=]/.test(src)) writers.push(rel);
    }
  };
  walk(root);
  assert.deepEqual(writers, []);
});

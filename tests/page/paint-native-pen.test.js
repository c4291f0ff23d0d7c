// The desktop window's pen: samples the host hands to window.ombrelNativePen
// are matched to the mouse events at the same place and moment, which then
// draw as that pen (pressure curve and all); stale or distant samples leave
// the mouse a mouse; the eraser end erases for its stroke and the tool
// chosen before comes back.
import { test, beforeEach, after } from 'node:test';
import assert from 'node:assert/strict';

// The little of the page the routing touches: the viewport at the window's top-left.
const elements = {
  viewport: { getBoundingClientRect: () => ({ left: 0, top: 0, width: 400, height: 300 }), setPointerCapture() {}, style: {} },
};
globalThis.document = { getElementById: (id) => elements[id] ?? null, querySelectorAll: () => [] };
globalThis.requestAnimationFrame = () => 0;
let clock = 1000;
performance.now = () => clock;

const { state, input, prefs, paint } = await import('../../public/js/state.js');
const { TOOLS } = await import('../../public/js/paint/tools/index.js');
const { on } = await import('../../public/js/core/signals.js');
const { onPointerDown, onPointerMove, onPointerUp } = await import('../../public/js/paint/input.js');
const { installNativePen } = await import('../../public/js/paint/native-pen.js');
const { pressureCurve } = await import('../../public/js/paint/pressure.js');
const { takeSample, keepSample, matchSample, KEPT } = await import('../../public/js/paint/pen-samples.js');

test('a sample is taken only as numbers in range and a boolean eraser', () => {
  const ok = { x: 10, y: 20, pressure: 0.37, tiltX: -30, tiltY: 12, eraser: false, time: 5 };
  const cases = [
    ['a pen sample', ok, { ...ok, at: 7 }],
    ['tilt and pressure out of range are cut to it', { ...ok, pressure: 3, tiltX: -200, tiltY: 91 }, { ...ok, pressure: 1, tiltX: -90, tiltY: 90, at: 7 }],
    ['missing tilt is upright', { x: 1, y: 2, pressure: 0.5 }, { x: 1, y: 2, pressure: 0.5, tiltX: 0, tiltY: 0, eraser: false, time: 0, at: 7 }],
    ['a place as text', { ...ok, x: '10' }, null],
    ['a pressure that is not a number', { ...ok, pressure: NaN }, null],
    ['an eraser flag that is not a boolean', { ...ok, eraser: 'yes' }, null],
    ['no record', 'x=1', null],
    ['nothing', undefined, null],
  ];
  for (const [name, raw, want] of cases) assert.deepEqual(takeSample(raw, 7), want, name);
});

test('a pointer event takes the nearest sample that arrived under 100 ms ago within 2 px', () => {
  const s = (x, at, pressure = 0.5) => ({ x, y: 50, pressure, tiltX: 0, tiltY: 0, eraser: false, time: 0, at });
  const list = [s(10, 0, 0.1), s(11.5, 40, 0.2), s(14, 80, 0.3), s(30, 90, 0.4)];
  const cases = [
    ['its own sample', 14, 100, 0.3],
    ['the nearest of two within reach', 11, 100, 0.2],
    ['exactly 2 px away', 16, 100, 0.3],
    ['5 px away from every sample', 19, 100, null],
    ['its only near sample is 150 ms old', 10, 150, null],
    ['a sample 99 ms old', 30, 189, 0.4],
    ['a sample 100 ms old', 30, 190, null],
  ];
  for (const [name, x, now, want] of cases) assert.equal(matchSample(list, x, 50, now)?.pressure ?? null, want, name);
  const kept = [];
  for (let i = 0; i < KEPT + 5; i++) keepSample(kept, s(i, i));
  assert.deepEqual([kept.length, kept[0].x], [KEPT, 5], 'only the newest are kept');
});

// A tool that records the pressure of every point the routing hands it.
function recorder(name) {
  return {
    name,
    points: [],
    refuse: false,
    down(p) {
      this.points.push(p.pr);
      return this.refuse ? undefined : { tool: name };
    },
    move(press, p) { this.points.push(p.pr); },
    up() {},
  };
}
const brush = recorder('brush');
const eraser = recorder('eraser');
const saved = { brush: TOOLS.brush, eraser: TOOLS.eraser };
TOOLS.brush = brush;
TOOLS.eraser = eraser;
after(() => Object.assign(TOOLS, saved));
// the tool pill's part: the pen's requests switch tools
const switches = [];
on('pen-tool', (id) => { switches.push(id); state.tool = id; });
installNativePen();

// A pointer event of the given type at window x, y 50.
function pointer(x, { type = 'mouse', pressure = 0, button = 0 } = {}) {
  return { pointerId: 1, pointerType: type, button, clientX: x, clientY: 50, pressure, timeStamp: clock, altKey: false, shiftKey: false, preventDefault() {} };
}

// A stroke through window xs; `sampled(x, i)` may hand the host's sample for each point first.
function stroke(xs, { sampled = null, type = 'mouse', pressures = [] } = {}) {
  xs.forEach((x, i) => {
    clock += 5;
    if (sampled) sampled(x, i);
    const e = pointer(x, { type, pressure: pressures[i] ?? 0 });
    if (i === 0) onPointerDown(e);
    else if (i === xs.length - 1) onPointerUp(e);
    else onPointerMove(e);
  });
}

const XS = [20, 30, 40, 50, 60];
const sampleAt = (pressure, extra = {}) => (x) => globalThis.ombrelNativePen({ x, y: 50, pressure, tiltX: 0, tiltY: 0, eraser: false, time: clock, ...extra });

beforeEach(() => {
  brush.points = [];
  eraser.points = [];
  brush.refuse = false;
  eraser.refuse = false;
  switches.length = 0;
  clock += 1000; // every earlier sample is stale
  state.doc = { width: 400, height: 300, layers: [], active: 0 };
  state.tool = 'brush';
  Object.assign(state, { busyStroke: false, toolState: null, livePreview: null });
  input.pointers.clear();
  input.pressPointer = null;
  prefs.pressureGamma = 0.85;
});

test('a mouse stroke while samples arrive draws with their pressure, as a pen stroke of the same pressures does', () => {
  for (const pressure of [0.2, 0.9]) {
    brush.points = [];
    stroke(XS, { sampled: sampleAt(pressure) });
    const native = brush.points;
    brush.points = [];
    stroke(XS, { type: 'pen', pressures: XS.map(() => pressure) });
    // the release adds no point of its own to this tool
    assert.deepEqual(native, XS.slice(0, -1).map(() => pressureCurve(pressure, 0.85)), `pressure ${pressure}`);
    assert.deepEqual(native, brush.points, `pressure ${pressure}: as a pen`);
  }
});

test('stale or distant samples leave the mouse a mouse at full pressure', () => {
  const cases = [
    ['150 ms old', (x, i) => { if (i === 0) { sampleAt(0.2)(x); clock += 150; } }],
    ['5 px away', (x) => sampleAt(0.2)(x + 5)],
    ['4 px up and 3 px across', (x) => sampleAt(0.2, { y: 54 })(x + 3)],
  ];
  for (const [name, sampled] of cases) {
    brush.points = [];
    clock += 1000;
    stroke(XS, { sampled });
    assert.deepEqual(brush.points, [1, 1, 1, 1], name);
  }
});

test('a pen press keeps its last reading where the host dropped samples; a barrel button stays a mouse button', () => {
  // samples only at the press and the second point, then none
  stroke(XS, { sampled: (x, i) => { if (i < 2) sampleAt(0.3)(x); } });
  assert.deepEqual(brush.points, [0.3, 0.3, 0.3, 0.3].map((p) => pressureCurve(p, 0.85)));
  brush.points = [];
  sampleAt(0.3)(20);
  onPointerDown(pointer(20, { button: 2 }));
  assert.deepEqual([state.busyStroke, brush.points], [false, []], 'a right press over a sample is still ignored');
});

test('the eraser end erases for its stroke and the tool chosen before comes back', () => {
  stroke(XS, { sampled: sampleAt(0.5, { eraser: true }) });
  assert.deepEqual([brush.points.length, eraser.points.length], [0, 4], 'the eraser took the stroke');
  assert.deepEqual(switches, ['eraser', 'brush']);
  assert.equal(state.tool, 'brush');
  // a stroke the eraser refuses (a locked layer) gives the tool back at once
  switches.length = 0;
  eraser.refuse = true;
  sampleAt(0.5, { eraser: true })(20);
  onPointerDown(pointer(20));
  assert.deepEqual([switches, state.tool, state.busyStroke], [['eraser', 'brush'], 'brush', false]);
  // a Shift-click line of the eraser end the eraser refuses gives it back too
  switches.length = 0;
  paint.lastStrokeEnd = { x: 10, y: 50, pr: 1 };
  sampleAt(0.5, { eraser: true })(40);
  onPointerDown({ ...pointer(40), shiftKey: true });
  assert.deepEqual([switches, state.tool], [['eraser', 'brush'], 'brush']);
  // with the Eraser already chosen nothing switches
  switches.length = 0;
  eraser.refuse = false;
  state.tool = 'eraser';
  stroke(XS, { sampled: sampleAt(0.5, { eraser: true }) });
  assert.deepEqual([switches, state.tool], [[], 'eraser']);
});

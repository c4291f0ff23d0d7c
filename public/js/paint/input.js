// The viewport's pointer routing and the stages every pointer event passes:
// coalesced samples, the pressure curve, gestures and panning, the press
// decision, and the hand-over to the current tool (whose freehand strokes
// then run snapping and the stabilizer, see freehand.js). In the desktop
// window a mouse event may be a tablet's pen that the host read
// (native-pen.js); its eraser end erases for the stroke it makes.
import { state, prefs, paint, input } from '../state.js';
import { drawOverlay, pointerOverlay } from './overlay.js';
import { setCursor } from './viewport-cursor.js';
import { screenToDoc, vpPoint, startPan, movePan, endPan, startGesture, moveGesture, endGesture } from '../core/view.js';
import { requestRender } from '../core/render.js';
import { undoOrDiscard, redoUnlessTransforming } from './transform.js';
import { TOOLS } from './tools/index.js';
import { pickColorAt } from './tools/eyedropper.js';
import { pointerPressure, PressPressure } from './pressure.js';
import { pressAction, cancelsPress, tapResult, eventSamples, PRESSURE_TOOLS } from './press-route.js';
import { setSnapFrom, snapDragEnd } from './snap-control.js';
import { penView } from './native-pen.js';
import { emit } from '../core/signals.js';

function viewport() {
  return globalThis.document.getElementById('viewport');
}

// The input point of a pointer event: document x, y, pressure 0..1, viewport
// screen sx, sy and the event's time t.
export function evPoint(e) {
  const s = vpPoint(e.clientX, e.clientY);
  const d = screenToDoc(s.x, s.y);
  return { x: d.x, y: d.y, pr: pointerPressure(e.pointerType, e.pressure, prefs.pressureGamma), sx: s.x, sy: s.y, t: eventTime(e) };
}

// The position of a pointer event: document x, y, viewport screen sx, sy
// and the event's time t (no pressure).
function eventPlace(e) {
  const s = vpPoint(e.clientX, e.clientY);
  const d = screenToDoc(s.x, s.y);
  return { x: d.x, y: d.y, sx: s.x, sy: s.y, t: eventTime(e) };
}

// The press in progress: the routing alone writes it. state.busyStroke is
// set from the pointer's press to its release; state.toolState holds what
// the current tool's down returned (null while the pressure stage waits for
// a pen reading); input.pressPointer is the pointer that began the press:
// only that pointer moves, ends or cancels it.
function takePress(e, now) {
  state.busyStroke = true;
  state.toolState = null;
  input.pressPointer = e.pointerId;
  input.penPress = !!e.nativePen;
  input.strokeStartedAt = now;
}

// Forgets the press in progress and returns the tool's press state.
function dropPress() {
  const press = state.toolState;
  state.busyStroke = false;
  state.toolState = null;
  input.pressPointer = null;
  input.penPress = false;
  input.press = null;
  return press;
}

// The pen's eraser end makes the Eraser the tool of its stroke; the tool
// chosen before is remembered (the tool panel switches, so the toolbar
// shows it).
function takeEraserEnd() {
  const back = state.tool;
  emit('pen-tool', 'eraser');
  if (state.tool === 'eraser') input.penToolBack = back;
}

// After a press: the tool chosen before a stroke of the eraser end comes back.
function giveToolBack() {
  const back = input.penToolBack;
  if (!back || state.busyStroke) return;
  input.penToolBack = null;
  emit('pen-tool', back);
}

// Hands the points of the press that the pressure stage let through to the
// tool: the first goes to its down, which returns the press state or nothing
// to refuse the press (also when it acted at once); the rest are its moves.
function deliver(pairs) {
  const tool = currentTool();
  for (const [p, ev] of pairs) {
    if (!state.busyStroke) return;
    if (!input.pressStarted) {
      input.pressStarted = true;
      const press = tool && tool.down ? tool.down(p, ev) : null;
      if (!press) {
        dropPress();
        giveToolBack();
        return;
      }
      state.toolState = press;
    } else if (tool && tool.move) {
      tool.move(state.toolState, p, ev);
    }
  }
}

// Ends the press in progress at the release event e: the points the pressure
// stage still holds, then the tool's up with its press state, then the overlay.
function endPress(e) {
  const stage = input.press;
  if (stage) deliver(stage.drain());
  const p = stage ? { ...eventPlace(e), pr: stage.current() } : evPoint(e);
  const press = dropPress();
  const tool = currentTool();
  if (press && tool && tool.up) tool.up(press, p, e);
  if (press) pointerOverlay(true);
  else drawOverlay();
  giveToolBack();
}

// When an event happened (ms, the clock of performance.now()).
function eventTime(e) {
  return e.timeStamp > 0 ? e.timeStamp : performance.now();
}

function touchPoints() {
  const out = [];
  for (const p of input.pointers.values()) if (p.type === 'touch') out.push(vpPoint(p.x, p.y));
  return out;
}

function currentTool() {
  return TOOLS[state.tool] || null;
}

// Shows the document position in the status bar at the next display frame:
// writing it at once would make every following event wait for a layout.
function showPosition(d) {
  input.posText = `(${Math.floor(d.x)}, ${Math.floor(d.y)})`;
  if (input.posQueued) return;
  input.posQueued = true;
  requestAnimationFrame(() => {
    input.posQueued = false;
    const el = globalThis.document.getElementById('stPos');
    if (el && el.textContent !== input.posText) el.textContent = input.posText;
  });
}

// Ends the press in progress without committing: its cancel, no preview.
export function cancelTool() {
  const press = dropPress();
  if (press && typeof press.cancel === 'function') press.cancel();
  state.livePreview = null;
  requestRender();
  giveToolBack();
}

// Shift-click: a straight stroke from the last stroke end to p, committed at once.
function straightLine(p, e) {
  const tool = currentTool();
  if (!tool || !tool.down) return;
  const end = paint.lastStrokeEnd;
  const press = tool.down({ x: end.x, y: end.y, pr: end.pr ?? p.pr, sx: p.sx, sy: p.sy }, e);
  if (!press) return;
  takePress(e, performance.now());
  state.toolState = press;
  input.pressStarted = true;
  if (tool.move) tool.move(press, p, e);
  endPress(e);
}

// Pointer down on the viewport.
export function onPointerDown(ev) {
  if (!state.doc) return;
  // a pen's barrel buttons stay the mouse buttons they arrive as
  const e = ev.button === 0 ? penView(ev) : ev;
  const eraserEnd = !!e.eraser && state.tool !== 'eraser';
  try {
    viewport().setPointerCapture(e.pointerId);
  } catch {
    // capture can fail for a pointer that is already gone; the press still works
  }
  input.pointers.set(e.pointerId, { x: e.clientX, y: e.clientY, type: e.pointerType });
  const touches = touchPoints();
  const act = pressAction({
    hasDoc: true, type: e.pointerType, touches: touches.length, busy: state.busyStroke, button: e.button, space: input.spaceDown,
    tool: eraserEnd ? 'eraser' : state.tool, alt: e.altKey, shift: e.shiftKey, hasLastEnd: !!paint.lastStrokeEnd,
  });
  // event times, not handler times: a busy page must not turn a quick tap into a slow one
  const now = eventTime(e);
  if (act === 'gesture') {
    if (cancelsPress(state.busyStroke, input.strokeStartedAt, now)) cancelTool();
    startGesture(touches[0], touches[1]);
    input.tapInfo = { count: touches.length, t: now, moved: false };
    return;
  }
  if (act === 'pan') {
    startPan(e);
    return;
  }
  if (act === 'ignore') return;
  e.preventDefault();
  const p = evPoint(e);
  if (act === 'snap-centre') {
    setSnapFrom(p);
    input.snapDrag = { id: e.pointerId, x: p.x, y: p.y };
    return;
  }
  if (act === 'pick') {
    pickColorAt(p);
    return;
  }
  if (eraserEnd) takeEraserEnd();
  if (act === 'line') {
    straightLine(p, e);
    giveToolBack(); // also when the tool refused the line
    return;
  }
  takePress(e, now);
  input.pressStarted = false;
  input.press = new PressPressure(prefs.pressureGamma, PRESSURE_TOOLS.has(state.tool));
  deliver(input.press.feed(eventPlace(e), e));
}

// Pointer move over the viewport.
export function onPointerMove(ev) {
  if (!state.doc) return;
  const e = penView(ev);
  const s = vpPoint(e.clientX, e.clientY);
  input.lastScreen = { x: s.x, y: s.y };
  const d = screenToDoc(s.x, s.y);
  showPosition(d);
  const known = input.pointers.get(e.pointerId);
  if (known) {
    known.x = e.clientX;
    known.y = e.clientY;
  }
  if (input.gesture) {
    const t = touchPoints();
    if (t.length >= 2 && moveGesture(t[0], t[1]) && input.tapInfo) input.tapInfo.moved = true;
    return;
  }
  if (input.pan) {
    movePan(e);
    return;
  }
  const tool = currentTool();
  if (state.busyStroke) {
    // another pointer (a resting palm, a second finger) never drives the press
    if (e.pointerId === input.pressPointer && input.press) {
      for (const one of eventSamples(ev)) {
        const pe = penView(one);
        deliver(input.press.feed(eventPlace(pe), pe));
      }
    }
  } else if (tool && tool.hover) {
    tool.hover(evPoint(e), e);
  }
  pointerOverlay();
}

// Pointer up on the viewport.
export function onPointerUp(ev) {
  if (!input.pointers.has(ev.pointerId)) return;
  const e = penView(ev);
  input.pointers.delete(e.pointerId);
  const endsPress = state.busyStroke && e.pointerId === input.pressPointer;
  if (input.gesture) {
    // the finger of a press that a late second finger did not cancel still ends it
    if (endsPress) endPress(e);
    const t = touchPoints();
    if (t.length < 2) {
      endGesture();
      const act = tapResult(input.tapInfo, eventTime(e));
      input.tapInfo = null;
      if (act === 'redo') redoUnlessTransforming();
      else if (act === 'undo') undoOrDiscard();
    } else {
      startGesture(t[0], t[1]);
    }
    return;
  }
  if (input.pan) {
    endPan();
    setCursor();
    return;
  }
  if (input.snapDrag && input.snapDrag.id === e.pointerId) {
    const a = input.snapDrag;
    input.snapDrag = null;
    snapDragEnd(a, evPoint(e));
    return;
  }
  if (endsPress) endPress(e);
}

// Pointer cancelled by the system: the press of that pointer is cancelled,
// gestures and panning end.
export function onPointerCancel(e) {
  input.pointers.delete(e.pointerId);
  if (state.busyStroke && e.pointerId === input.pressPointer) cancelTool();
  if (input.gesture) endGesture();
  input.tapInfo = null;
  input.snapDrag = null;
  if (input.pan) endPan();
}

// Pointer left the viewport: no brush cursor.
export function onPointerLeave() {
  input.lastScreen = null;
  drawOverlay();
}

// Installs the pointer handlers on the viewport.
export function bindViewport() {
  const vp = viewport();
  if (!vp) return;
  vp.style.touchAction = 'none';
  vp.addEventListener('pointerdown', onPointerDown);
  vp.addEventListener('pointermove', onPointerMove);
  vp.addEventListener('pointerup', onPointerUp);
  vp.addEventListener('pointercancel', onPointerCancel);
  vp.addEventListener('pointerleave', onPointerLeave);
  vp.addEventListener('contextmenu', (e) => e.preventDefault());
}

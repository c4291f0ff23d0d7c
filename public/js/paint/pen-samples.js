// Native pen samples of the desktop window, as pure functions over a plain
// list. The window's web view hands a tablet's pen to the page as a mouse;
// the host reads the pen itself and passes each reading to the page, and a
// mouse event at the same place and moment is taken as that pen.

// A sample stands for pointer events this long after it arrived (ms).
export const FRESH_MS = 100;
// ... and at most this far from them (CSS pixels).
export const NEAR_PX = 2;
// Samples kept: a 200 Hz pen gives 20 in FRESH_MS.
export const KEPT = 32;

function clamp(v, lo, hi) {
  return Math.min(hi, Math.max(lo, v));
}

// The sample as the page keeps it, stamped with its arrival time `at` (ms,
// the clock of performance.now()), from what the host passed: {x, y} in CSS
// pixels of the page, pressure 0..1, tiltX and tiltY in degrees, eraser, the
// window system's time. Null for anything that is not such a record.
export function takeSample(raw, at) {
  if (!raw || typeof raw !== 'object') return null;
  const { x, y, pressure, tiltX = 0, tiltY = 0, eraser = false, time = 0 } = raw;
  if (![x, y, pressure, tiltX, tiltY, time].every(Number.isFinite) || typeof eraser !== 'boolean') return null;
  return {
    x, y, pressure: clamp(pressure, 0, 1), tiltX: clamp(tiltX, -90, 90), tiltY: clamp(tiltY, -90, 90), eraser, time, at,
  };
}

// Adds a sample to the list (oldest first), which keeps the newest KEPT.
export function keepSample(list, sample) {
  list.push(sample);
  if (list.length > KEPT) list.splice(0, list.length - KEPT);
}

// The sample that stands for a pointer event at client x, y taken in at
// `now` (ms): of those that arrived less than FRESH_MS before, the nearest
// within NEAR_PX, the newest of equals; null when there is none. The pen
// moves on while WebKit hands over its events, so the newest sample is not
// always the event's own.
export function matchSample(list, x, y, now) {
  let best = null;
  let bestD = Infinity;
  for (let i = list.length - 1; i >= 0; i--) {
    const s = list[i];
    if (now - s.at >= FRESH_MS) break;
    const d = Math.hypot(s.x - x, s.y - y);
    if (d <= NEAR_PX && d < bestD) {
      best = s;
      bestD = d;
    }
  }
  return best;
}

// A mouse pointer event as the pen of sample `s`: what the routing and the
// tools read of an event, with the pen's pressure and tilt. Without a sample
// it is the pen giving no reading (pressure 0), which the pressure stage
// reads as "keep the last one".
export function asPenEvent(e, s) {
  return {
    nativePen: true,
    eraser: !!s?.eraser,
    pointerId: e.pointerId,
    pointerType: 'pen',
    pressure: s ? s.pressure : 0,
    tiltX: s ? s.tiltX : 0,
    tiltY: s ? s.tiltY : 0,
    clientX: e.clientX,
    clientY: e.clientY,
    timeStamp: e.timeStamp,
    button: e.button,
    buttons: e.buttons,
    altKey: e.altKey,
    shiftKey: e.shiftKey,
    ctrlKey: e.ctrlKey,
    metaKey: e.metaKey,
    preventDefault: () => e.preventDefault(),
  };
}

// Decisions of the viewport's pointer routing, as pure functions of what the
// handlers know (no DOM): where a press goes and whether a gesture was a tap.

// Tools with which Alt-click picks a colour.
export const PICK_TOOLS = new Set(['brush', 'dot', 'fill', 'fillsel', 'shape', 'gradient', 'text']);
// Tools with which Shift-click draws a straight line from the last stroke end.
export const LINE_TOOLS = new Set(['brush', 'eraser', 'dot']);
// Tools whose marks depend on pen pressure: their press waits for the pen's first reading.
export const PRESSURE_TOOLS = new Set(['brush', 'eraser', 'dot', 'smudge', 'selpen', 'selerase']);
// A press that began less than this before a second touch (ms) is cancelled.
export const CANCEL_WINDOW_MS = 300;
// Fingers lifted within this time (ms) of the gesture's start make a tap.
export const TAP_MS = 280;

// Where a press goes: "ignore", "gesture", "pan", "snap-centre", "pick", "line" or "tool".
// `s`: hasDoc, type (pointer type), touches (touches down, this one included),
// busy (a press is in progress), button, space, tool, alt, shift, hasLastEnd.
// A press while another is in progress starts nothing, so the stroke being
// drawn is never dropped for a new one (a resting hand, a mouse click).
export function pressAction(s) {
  if (!s.hasDoc) return 'ignore';
  if (s.type === 'touch' && s.touches >= 2) return 'gesture';
  if (s.busy) return 'ignore';
  if (s.button === 1 || s.space || s.tool === 'hand') return 'pan';
  if (s.type === 'mouse' && s.button !== 0) return 'ignore';
  if (s.alt && s.shift) return 'snap-centre';
  if (s.alt && PICK_TOOLS.has(s.tool)) return 'pick';
  if (s.shift && s.hasLastEnd && LINE_TOOLS.has(s.tool)) return 'line';
  return 'tool';
}

// Whether a second touch cancels the press in progress (started at `startedAt`, ms).
export function cancelsPress(busy, startedAt, now) {
  return !!busy && now - startedAt < CANCEL_WINDOW_MS;
}

// What a finished gesture does: "undo", "redo" or null (not a tap).
export function tapResult(tapInfo, now) {
  if (!tapInfo || tapInfo.moved || now - tapInfo.t >= TAP_MS) return null;
  return tapInfo.count >= 3 ? 'redo' : 'undo';
}

// The coalesced samples of a pointer event, or the event itself when there are none.
export function eventSamples(e) {
  const list = typeof e.getCoalescedEvents === 'function' ? e.getCoalescedEvents() : null;
  return list && list.length ? list : [e];
}

// The snap angle (radians, 0..π) of a line direction, and its label in whole degrees.
export function snapAngleOf(rad) {
  let a = rad % Math.PI;
  if (a < 0) a += Math.PI;
  if (Math.round((a * 180) / Math.PI) === 180) a = 0;
  return { angle: a, label: `Snap angle: ${Math.round((a * 180) / Math.PI)}°` };
}

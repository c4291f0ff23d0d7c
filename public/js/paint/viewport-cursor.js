// The viewport's pointer shape for the current tool and a held Space.
import { state, input } from '../state.js';

// Tools whose outline the overlay draws in place of a pointer.
const NO_POINTER = new Set(['brush', 'eraser', 'smudge', 'dot', 'selpen', 'selerase']);

// The pointer shape over the viewport for a tool (and a held Space).
export function cursorFor(tool, spaceDown) {
  if (spaceDown || tool === 'hand') return 'grab';
  if (tool === 'move') return 'move';
  if (tool === 'text') return 'text';
  if (tool === 'operation') return 'default';
  if (NO_POINTER.has(tool)) return 'none';
  return 'crosshair';
}

// Sets the viewport's pointer shape for the current tool.
export function setCursor() {
  const vp = globalThis.document?.getElementById('viewport');
  if (vp) vp.style.cursor = cursorFor(state.tool, input.spaceDown);
}

// Sets a pointer shape a tool chose for what is under the pointer (a held Space keeps panning's).
export function setViewportCursor(shape) {
  const vp = globalThis.document?.getElementById('viewport');
  if (vp && !input.spaceDown) vp.style.cursor = shape;
}

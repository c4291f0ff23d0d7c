// The page's side of the desktop window's pen: `window.ombrelNativePen`,
// which the host calls with each sample it read from the tablet (it only
// records them), the status line that says the tablet's pressure arrives,
// and the view of a pointer event that the input routing takes.
import { input } from '../state.js';
import { takeSample, keepSample, matchSample, asPenEvent } from './pen-samples.js';

// Shown in the status bar and Help ▸ About once a sample has arrived.
export const PEN_STATUS = 'Pen: pressure from the tablet';

function showPenStatus() {
  const el = globalThis.document?.getElementById('stPen');
  if (el) el.textContent = PEN_STATUS;
}

// Records one sample from the host; anything else is ignored.
function recordSample(raw) {
  const s = takeSample(raw, performance.now());
  if (!s) return;
  keepSample(input.penSamples, s);
  if (!input.penSeen) {
    input.penSeen = true;
    // the status bar is written outside the host's call
    setTimeout(showPenStatus, 0);
  }
}

// Installs the entry point once; it cannot be replaced afterwards.
export function installNativePen() {
  if ('ombrelNativePen' in globalThis) return;
  Object.defineProperty(globalThis, 'ombrelNativePen', {
    value: recordSample, writable: false, configurable: false, enumerable: false,
  });
}

// The pointer event e as the routing takes it: a mouse event at a fresh
// native sample is that pen; a move or release of a pen's press that no
// fresh sample matches (the host drops samples while the page is busy)
// stays that pen, keeping its last reading. Anything else is e itself.
export function penView(e) {
  if (e.pointerType !== 'mouse' || !input.penSamples.length) return e;
  const s = matchSample(input.penSamples, e.clientX, e.clientY, performance.now());
  if (s) return asPenEvent(e, s);
  return input.penPress && e.pointerId === input.pressPointer ? asPenEvent(e, null) : e;
}

// Layers as animation frames: onion skin, stepping through frames and adding
// one. The settings and preview dialogs are in ui/animation-dialogs.js.
import { state, anim } from '../state.js';
import { on } from '../core/signals.js';
import { requestRender } from '../core/render.js';
import { toast } from '../core/toast.js';
import { setActiveLayer, addLayer } from './layer-ops.js';
import { updateModeLabel } from './mode-label.js';
import { captureTimelapse } from './timelapse.js';

const STEP_MS = 900; // how long the frame message shows

// Turns onion skin on or off.
export function setOnion(on) {
  anim.onion = !!on;
  requestRender();
  updateModeLabel();
}

// Makes the layer d positions above (d > 0) or below the active one active
// and names it.
export function frameStep(d) {
  const doc = state.doc;
  if (!doc) return;
  setActiveLayer(doc.active + d);
  const layer = doc.layers[doc.active];
  toast(`Frame ${doc.active + 1} of ${doc.layers.length}: ${layer.name}`, STEP_MS);
}

// A new empty frame above the active layer, named after its place among the
// frames ("Frame {k}"; the background layer is not a frame).
export function addFrame() {
  const doc = state.doc;
  if (!doc) return null;
  const k = doc.layers.length + (anim.bg ? 0 : 1);
  return addLayer(`Frame ${k}`);
}

// Runs, in this order, the time-lapse capture and the mode label's refresh
// after every change (signal "change").
export function initAnimation() {
  on('change', captureTimelapse);
  on('change', updateModeLabel);
}

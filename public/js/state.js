// The one shared page state. Every other module reads and changes the page
// through the records exported here; nothing else keeps mutable globals.
// Fields are added here additively by the modules that need them.
import { historyBudget } from './core/hist-stack.js';

// Reads a kept numeric preference: the stored text as a number, or the
// default when the key is absent, the number is 0 or it is not a number.
function storedNumber(key, fallback) {
  let text = null;
  try {
    text = globalThis.localStorage ? globalThis.localStorage.getItem(key) : null;
  } catch {
    text = null; // storage can be disabled; the default is then right
  }
  const n = Number(text);
  return text === null || !n ? fallback : n;
}

// Values that get replaced as a whole (the document, the selection, the live
// preview) live as fields of this one record.
export const state = {
  doc: null,            // the open Document, or null while the gallery shows
  nextId: 1,            // the id the next makeLayer hands out
  dirty: false,         // unsaved changes
  livePreview: null,    // {id, draw(ctx)} while an edit of one layer is previewed
  tf: null,             // the free transform in progress (paint/transform.js), or null
  clip: null,           // the internal clipboard {canvas, x, y} of the last copy or cut, for the page's lifetime
  sel: null,            // the selection (paint/selection), not part of history
  busyStroke: false,    // a press of the current tool is in progress (written by paint/input.js only)
  toolState: null,      // the press state the current tool's down returned (paint/input.js only)
  tool: 'brush',        // the current tool id
  color: '#1b2330',     // main colour
  bgColor: '#ffffff',   // second colour
  transparentMode: false, // colour tools erase
  recent: [],           // recent colours, newest first
  renderQueued: false,  // an on-screen render waits for the next display frame
  renderCount: 0,       // on-screen composites drawn so far (tests, benchmarks)
  navTimer: 0,          // the pending navigator refresh, 0 when none
  chatId: '',           // the assistant conversation's id (a random UUID)
  claudeBusy: false,    // an assistant request is on its way
  saving: false,        // a save of the open document is in flight
  changeSeq: 0,         // counts changes (markDirty); a save marks clean only when it did not move
};

// Workflow settings kept in local storage: autosave is on unless stored as "0".
export const settings = {
  autosave: (() => {
    try {
      return globalThis.localStorage?.getItem('ombrel.autosave') !== '0';
    } catch {
      return true; // storage can be disabled; autosave then stays on
    }
  })(),
};

// Layer pixels: layer id -> canvas of the document's size. The canvas of an
// id is never replaced while the document is open.
export const canvases = new Map();

// Undo and redo stacks, newest entry last.
export const hist = { undo: [], redo: [] };

// Page preferences. The two kept ones are read once when the page loads.
export const prefs = {
  pressureGamma: Math.min(2.5, Math.max(0.3, storedNumber('ombrel.pgamma', 0.85))),
  undoMax: storedNumber('ombrel.undo', 40),
  // bytes the undo and redo stacks may hold together (see hist-stack.js)
  undoBytes: historyBudget(globalThis.navigator?.deviceMemory),
  aa: true,
  stab: 6,
  zeroPressure: false,
  grid: false,
  gridSize: 64,
  showSelEdge: true,
  onlyActive: false,
};

// Animation settings read by compositing and stored in part in projects.
export const anim = { onion: false, onionCount: 1, bg: true, fps: 8 };

// The time-lapse recording (features/timelapse.js): on while recording;
// frames are the captured snapshots as GIF frame blocks, oldest first.
export const timelapse = { on: false, frames: [] };

// The export dialog's remembered format and the timers of the two animated
// previews (the dialog's and the player's), 0 when none runs.
export const exportUi = { format: 'png', previewTimer: 0, playerTimer: 0 };

// The view: screen pixels per document pixel, clockwise degrees, mirror and
// translation in screen pixels (CSS pixels from the viewport's top-left).
export const view = { scale: 1, rot: 0, flip: false, tx: 0, ty: 0 };

// Work canvases of the document's size (made by core/render.js):
// view (the #view element), scratchA, scratchB, strokeCanvas.
export const work = {
  view: null, scratchA: null, scratchB: null, strokeCanvas: null,
  below: null,        // composite of the layers below a previewed group (core/below-cache.js)
  scratchAFor: null,  // the live preview whose layer scratchA holds, for partial redraws
  scratchASize: '',   // the document size scratchA was filled at
};

// Painting: brush presets, symmetry, snapping and the pointer routing
// (paint/brush-engine.js, paint/input.js).
export const paint = {
  brushes: [],          // BRUSHES: every brush preset, stored under "ombrel.brushes"
  brush: null,          // the current preset (the first one when the page loads)
  sym: 'off',           // symmetry: "off", "v", "h", "quad" or "radial"
  radialN: 6,           // radial slices, 3..24
  snap: 'off',          // snap mode (paint/snap.js SNAP_MODES)
  snapCenter: null,     // document point of the circle / vanishing / radial modes; null = canvas centre
  snapAngle: 0,         // radians, direction of the parallel and criss-cross modes
  quickShape: true,     // toolbar "Shape": holding still turns a stroke into a line or ellipse
  lastStrokeEnd: null,  // document point where the last freehand stroke ended
};

// Pointer routing state of the viewport (paint/input.js).
export const input = {
  pointers: new Map(),  // pointer id -> {x, y, type} (client pixels)
  strokeStartedAt: 0,   // time of the press in progress (ms)
  press: null,          // the pressure stage of the press in progress (paint/pressure.js)
  pressStarted: false,  // the tool has been given the press (it may wait for a pen reading)
  pressPointer: null,   // pointer id that began the press in progress, else null
  gesture: null,        // the two-finger gesture in progress
  tapInfo: null,        // {count, t, moved} of a two- or three-finger tap
  pan: null,            // the drag-panning in progress
  spaceDown: false,     // the Space key is held
  lastScreen: null,     // the pointer's screen position over the viewport, else null
  snapDrag: null,       // a Shift+Alt press that may set the snap angle
  posText: '',          // the pointer position shown in the status bar, "(X, Y)"
  posQueued: false,     // a status-bar update waits for the next display frame
  penSamples: [],       // native pen samples of the desktop window, oldest first (paint/pen-samples.js)
  penSeen: false,       // a native pen sample has arrived
  penPress: false,      // the press in progress is a native pen's
  penToolBack: null,    // the tool to return to when a stroke of the pen's eraser end is over, else null
};

// Size (document pixels) and opacity (percent) per tool; the brush tool uses its preset instead.
export const toolSettings = {
  eraser: { size: 40, opacity: 100 },
  smudge: { size: 40, opacity: 70 },
  dot: { size: 1, opacity: 100 },
  shape: { size: 6, opacity: 100 },
  fill: { size: 1, opacity: 100 },
  fillsel: { size: 1, opacity: 100 },
  lassofill: { size: 1, opacity: 100 },
  gradient: { size: 1, opacity: 100 },
  selpen: { size: 30, opacity: 100 },
  selerase: { size: 30, opacity: 100 },
  text: { size: 48, opacity: 100 },
};

// Tool options, set by the tool-options strip; they live for the page (paint/tools/).
export const opt = {
  fillTol: 20,          // Bucket tolerance, percent
  fillAll: false,       // Bucket samples all layers
  fillExpand: 1,        // Bucket "Fill under lines": growth passes (1 on, 0 off)
  wandTol: 20,          // Magic wand tolerance, percent
  wandAll: false,       // Magic wand samples all layers
  gradType: 'linear',   // "linear" or "radial"
  gradBg: false,        // gradient runs main -> second colour instead of main -> transparent
  selMode: 'rect',      // Select: "rect" or "ellipse"
  shapeType: 'ellipse', // Shapes: "line", "rect" or "ellipse"
  shapeFill: false,     // Shapes: filled instead of outlined
};

// The overlay over the viewport (paint/overlay.js): the marching-ants phase
// 0..15, and whether its canvas is known to hold nothing.
export const overlay = { antsOffset: 0, blank: false };

// The workspace panels (ui/): the picker's own HSV and style, the triangle's
// angle, the palettes, the hidden panels and the collapsed brush groups.
export const ui = {
  hsv: { h: 0, s: 0, v: 0 },  // picker hue (degrees), saturation and value (0..1)
  pickerMode: 'square',       // "square", "triangle" or "bars" (stored under "ombrel.picker")
  triAngle: null,             // radians of the triangle's colour corner; null before the first drawing
  triAnim: 0,                 // the running triangle animation frame, 0 when none
  palettes: [],               // [{name, colors}] (stored under "ombrel.palettes")
  palIndex: 0,                // the shown palette
  paletteLocked: false,       // one lock for every palette's colours
  hiddenPanels: new Set(),    // ids of hidden panels (stored under "ombrel.hiddenPanels")
  collapsed: new Set(),       // collapsed brush group names (stored under "ombrel.collapsed")
  opacitySnap: null,          // document snapshot taken at the first move of the layer opacity slider
};

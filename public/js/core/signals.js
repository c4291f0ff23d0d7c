// Named signals: how a lower module tells the modules above it that something
// changed without importing them. A module that reacts imports `on` and names
// the signal; the module that changed the thing calls `emit`. Calls that go
// down or sideways are plain imports, never signals.

// Every signal, with who emits it and what it carries. A name that is not
// listed here is refused, so a typo fails loudly instead of never firing.
export const SIGNALS = Object.freeze({
  // Emitted by core/document.js afterChange(): after every history push
  // (core/history.js) and when another layer is made active
  // (features/layer-ops.js). No payload. The time-lapse takes a frame and
  // the animation mode label follows (features/animation.js).
  change: 'the document changed or another layer became active',
  // core/history.js (undo, redo, a document edit or its failure),
  // core/studio.js (a document entered the studio), features/layer-ops.js,
  // assistant/edit-ops.js. No payload. The layer panel redraws.
  layers: 'the layer list, its order, the active layer or a layer setting changed',
  // core/history.js (pixel edits), paint/tools/move.js and smudge.js,
  // features/transform-layer.js, assistant/edit-ops.js. No payload. The
  // layer panel refreshes its thumbnails.
  pixels: 'layer pixels changed',
  // core/history.js whenever either stack changed. No payload. The toolbar's
  // undo and redo buttons follow.
  history: 'the undo or redo stack changed',
  // core/document.js setSaveState (core/project.js, features/workflow.js,
  // ui/desktop-bridge.js call it). Payload: the label text ("• unsaved",
  // "Saving…", "", ...). The document tab shows it.
  'save-state': 'the save state of the open document changed',
  // core/project.js when a project saved under a name was opened. Payload:
  // the project name. It goes to the front of the recent list.
  'project-opened': 'a project kept in the projects folder was opened',
  // core/studio.js when a document enters the studio, before the view is
  // fitted. No payload. The studio screen shows, the tool is selected again,
  // a new assistant conversation starts.
  studio: 'a document entered the studio',
  // core/view.js (the view moved) and core/render.js (the picture was
  // composited again). Payload: {region} (document pixels) for a frame that
  // redrew only that region, else none. paint/overlay.js redraws, ui/navigator.js
  // refreshes, paint/transform.js shows a free transform whose preview was
  // taken off; paint/ and ui/ modules call drawOverlay directly instead.
  screen: 'what the viewport shows changed',
  // paint/overlay.js during each redraw, after its own drawing, in document
  // space. Payload: {ctx, px} (px: one screen pixel in document units).
  'overlay-draw': 'a tool may draw its own marks on the overlay',
  // core/studio.js when the studio shows and once layout has settled. No
  // payload. The overlay sizes itself to the viewport.
  viewport: 'the viewport may have changed size',
  // core/history.js (the selection dropped for a document of another size or
  // a new one) and paint/selection.js (every selection change). No payload.
  // The overlay redraws; the Move and Select options follow.
  selection: 'the selection changed or was dropped',
  // core/colour-state.js. Payload: {part} with part "main", "second",
  // "transparent" or "recent". The colour panel follows.
  colour: 'a painting colour, the transparent mode or the recent colours changed',
  // ui/tools-panel.js (the tool changed), ui/size-panel.js (the size or the
  // anti-aliasing of the preset), ui/toolbar.js (anti-aliasing),
  // ui/brush-settings.js (the preset was edited). No payload. The brush list
  // and the brush preview follow.
  brush: 'the current tool or how its strokes look changed',
  // paint/transform.js when a free transform starts, changes or ends. No
  // payload. The tool options bar follows.
  transform: 'the free transform started, changed or ended',
  // paint/tools/text.js when the Text tool is pressed on a document.
  // Payload: the document point {x, y}. ui/text-dialog.js asks for the text.
  'place-text': 'the artist chose where new text should go',
  // paint/input.js when the pen's eraser end begins a stroke (payload
  // "eraser") and when that stroke is over (payload: the tool chosen
  // before). ui/tools-panel.js switches to that tool.
  'pen-tool': 'the pen asks for the tool of its eraser end, or for the one before it',
  // ui/theme.js. Payload: "light" or "dark". The colour picker redraws.
  theme: 'the page theme changed',
});

const listeners = new Map();

function known(name) {
  if (!Object.hasOwn(SIGNALS, name)) throw new Error(`Unknown signal "${name}"`);
}

// Calls fn(payload) on every emit of a signal; returns a function that stops it.
export function on(name, fn) {
  known(name);
  if (!listeners.has(name)) listeners.set(name, []);
  listeners.get(name).push(fn);
  return () => {
    const list = listeners.get(name);
    const i = list.indexOf(fn);
    if (i >= 0) list.splice(i, 1);
  };
}

// Calls the listeners of a signal in the order they were added. One failing
// listener does not stop the others or the change that emitted the signal.
export function emit(name, payload) {
  known(name);
  for (const fn of [...(listeners.get(name) || [])]) {
    try {
      fn(payload);
    } catch (err) {
      console.error(`listener of "${name}" failed`, err);
    }
  }
}

// Entering the studio for the document now in state.doc.
import { state } from '../state.js';
import { clearHistory, dropSelection } from './history.js';
import { sizeWorkCanvases, requestRender, warmWorkCanvases } from './render.js';
import { afterNextPaint } from './after-paint.js';
import { fitView, bindView } from './view.js';
import { emit } from './signals.js';

// Switches to the studio for the open document: empty history, no
// selection or live preview, the studio shown ("studio"), work canvases
// sized, view fitted (again once layout has settled), layer panel and
// picture redrawn; once that is on screen, the work canvases warmed.
export function enterStudio() {
  clearHistory();
  dropSelection();
  state.livePreview = null;
  emit('studio');
  sizeWorkCanvases();
  emit('viewport');
  fitView();
  emit('layers');
  requestRender();
  requestAnimationFrame(() => {
    emit('viewport');
    fitView();
  });
  const doc = state.doc;
  afterNextPaint(() => warmWorkCanvases(doc));
}

// Wires the document core into the page once at start-up: wheel zoom on the viewport.
export function initDocumentCore() {
  bindView();
}

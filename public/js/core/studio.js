// Entering the studio for the document now in state.doc. The gallery side
// of the page (screens, the assistant, tools) fills its hooks in.
import { state, hooks } from '../state.js';
import { clearHistory, updateUndoUI } from './history.js';
import { sizeWorkCanvases, requestRender } from './render.js';
import { fitView, bindView } from './view.js';
import { buildNavigator } from './navigator.js';

// Switches to the studio for the open document: empty history, no
// selection or live preview, work canvases sized, view fitted (again once
// layout has settled), layer panel and picture redrawn.
export function enterStudio() {
  const d = globalThis.document;
  clearHistory();
  hooks.dropSelection();
  state.livePreview = null;
  d.getElementById('gallery')?.classList.add('hidden');
  d.getElementById('studio')?.classList.remove('hidden');
  const nameField = d.getElementById('projName');
  if (nameField) nameField.value = state.doc.name;
  sizeWorkCanvases();
  hooks.sizeOverlay();
  fitView();
  hooks.renderLayers();
  requestRender();
  hooks.reselectTool();
  requestAnimationFrame(() => {
    hooks.sizeOverlay();
    fitView();
  });
  hooks.newConversation();
}

// Wires the document core into the page once at start-up: wheel zoom on the
// viewport, the navigator panel, the undo and redo buttons' state.
export function initDocumentCore() {
  bindView();
  buildNavigator();
  updateUndoUI();
}

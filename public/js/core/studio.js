// Entering the studio for the document now in state.doc. The gallery side
// of the page (screens, the assistant, tools) fills its hooks in.
import { state, hooks } from '../state.js';
import { clearHistory } from './history.js';
import { sizeWorkCanvases, requestRender } from './render.js';
import { fitView } from './view.js';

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

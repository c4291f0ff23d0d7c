// The one read-only handle the end-to-end tests reach the page through
// (window.__ombrel): the shared state records and the document core's
// operations, until menus and panels give every action a visible way in.
import * as state from '../state.js';
import * as documentOps from './document.js';
import * as history from './history.js';
import * as render from './render.js';
import * as viewOps from './view.js';
import * as navigator from './navigator.js';
import * as project from './project.js';
import * as studio from './studio.js';
import * as brushEngine from '../paint/brush-engine.js';
import * as paintInput from '../paint/input.js';
import * as snapControl from '../paint/snap-control.js';
import * as selection from '../paint/selection.js';
import * as workspace from '../ui/workspace.js';

// Installs the handle once; it cannot be replaced or extended at run time.
export function installTestHandle() {
  if ('__ombrel' in globalThis) return;
  const handle = Object.freeze({ state, documentOps, history, render, viewOps, navigator, project, studio, brushEngine, paintInput, snapControl, selection, workspace });
  Object.defineProperty(globalThis, '__ombrel', { value: handle, writable: false, configurable: false, enumerable: false });
}

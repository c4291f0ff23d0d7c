// The one read-only handle the end-to-end tests reach the page through
// (window.__ombrel): the shared state records and the modules whose state the
// tests read or whose functions compute what the page should show. Tests
// reach modules only through here: importing one again can give a second
// copy with a state of its own (the served page's scripts are bundled).
// Installed only when the page was opened with the "test-handle" query
// parameter, which only the test harness adds, so that no page script
// or extension finds the document's internals under that name.
import * as state from './state.js';
import * as documentOps from './core/document.js';
import * as history from './core/history.js';
import * as render from './core/render.js';
import * as viewOps from './core/view.js';
import * as navigator from './ui/navigator.js';
import * as project from './core/project.js';
import * as studio from './core/studio.js';
import * as colourState from './core/colour-state.js';
import * as brushEngine from './paint/brush-engine.js';
import * as paintInput from './paint/input.js';
import * as snapControl from './paint/snap-control.js';
import * as selection from './paint/selection.js';
import * as overlay from './paint/overlay.js';
import * as workspace from './ui/workspace.js';
import * as workflow from './features/workflow.js';
import * as histStack from './core/hist-stack.js';
import * as canvas from './core/canvas.js';
import * as filterRun from './features/filters/run.js';
import * as filterTable from './features/filters/table.js';
import * as filterDialog from './ui/filter-dialog.js';

// The query parameter the test harness adds to the page's address.
export const TEST_HANDLE_PARAM = 'test-handle';

// Whether the page was opened by the tests.
export function openedByTests(search) {
  return new URLSearchParams(search).has(TEST_HANDLE_PARAM);
}

// Installs the handle once when the tests opened the page; it cannot be
// replaced or extended at run time.
export function installTestHandle() {
  if (!openedByTests(globalThis.location?.search || '') || '__ombrel' in globalThis) return;
  const handle = Object.freeze({
    state, documentOps, history, render, viewOps, navigator, project, studio, colourState,
    brushEngine, paintInput, snapControl, selection, overlay, workspace, workflow,
    histStack, canvas, filterRun, filterTable, filterDialog,
  });
  Object.defineProperty(globalThis, '__ombrel', { value: handle, writable: false, configurable: false, enumerable: false });
}

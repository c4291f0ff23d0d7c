// The page's keys: shortcuts of the menu entries, the keys no menu carries
// (Escape, Space, Tab, arrows, [ ], Backspace).
import { state, input } from '../state.js';
import { active } from '../core/document.js';
import { cancelTool } from '../paint/input.js';
import { transformActive, cancelTransform, commitTransform, redoUnlessTransforming } from '../paint/transform.js';
import { drawOverlay } from '../paint/overlay.js';
import { setCursor } from '../paint/viewport-cursor.js';
import { clearInsideSel } from '../paint/selection.js';
import { needEditable } from '../paint/tools/editable.js';
import { transformLayer } from '../features/transform-layer.js';
import { clearLayer } from '../features/layer-ops.js';
import { ts } from '../paint/brush-engine.js';
import { closeMenus } from './menu.js';
import { togglePanelsAll } from './panels.js';
import { setSize } from './size-panel.js';
import { setTool } from './tools-panel.js';
import { TOOL_LIST } from './tool-icons.js';
import { MENUS } from './menus/bar.js';
import { keyName, largerSize, smallerSize, findShortcutIn } from './key-names.js';
import { keysForStudio } from './studio-focus.js';

export { keyName, keysForStudio };

// Arrow keys: the direction of a nudge.
const ARROWS = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };

// The first top-level menu entry, in bar order, whose key is `name`, or null.
export function findShortcut(name) {
  return findShortcutIn(MENUS.map((m) => m.build()), name);
}


// Escape: menus close; a free transform is thrown away, or else the press in
// progress is cancelled.
function onEscape() {
  closeMenus();
  if (transformActive()) {
    cancelTransform();
    return;
  }
  if (state.busyStroke) {
    cancelTool();
    drawOverlay();
  }
}

// Moves the active layer by (dx, dy) pixels as one recorded change (Move tool arrows).
export function nudgeActiveLayer(dx, dy) {
  if (!needEditable()) return;
  transformLayer(active(), { dx, dy });
}

// Backspace: clears inside the selection, or the layer without one.
function onBackspace() {
  if (state.sel) clearInsideSel();
  else clearLayer();
}

// Runs a menu entry's action unless it is disabled at this moment.
function runEntry(entry) {
  const off = typeof entry.disabled === 'function' ? entry.disabled() : entry.disabled;
  if (!off && typeof entry.action === 'function') entry.action();
}

// Ctrl+S in the project name field: leaving the field commits the typed name
// (its change event), then the document is saved under it. Other shortcuts
// stay ignored while typing there.
function saveFromNameField(e) {
  const field = e.target;
  if (field?.id !== 'projName' || keyName(e) !== 'Ctrl+S') return false;
  e.preventDefault();
  field.blur();
  if (!keysForStudio(globalThis.document.body)) return true;
  const entry = findShortcut('Ctrl+S');
  if (entry) runEntry(entry);
  return true;
}

// The page's key-down handler, in its order of precedence.
export function onKeyDown(e) {
  if (e.defaultPrevented || e.isComposing) return;
  if (saveFromNameField(e)) return;
  if (!keysForStudio(e.target)) return;
  const name = keyName(e);
  if (e.key === 'Escape') { onEscape(); return; }
  if (e.key === 'Enter' && transformActive()) {
    e.preventDefault();
    commitTransform();
    return;
  }
  if (e.key === ' ') {
    e.preventDefault();
    if (!input.spaceDown) {
      input.spaceDown = true;
      setCursor();
      drawOverlay();
    }
    return;
  }
  if (e.key === 'Tab') {
    e.preventDefault();
    togglePanelsAll();
    return;
  }
  if (name === 'Ctrl+Y' || name === 'Ctrl+Shift+Z') {
    e.preventDefault();
    redoUnlessTransforming();
    return;
  }
  const entry = findShortcut(name);
  if (entry) {
    e.preventDefault();
    runEntry(entry);
    return;
  }
  const arrow = ARROWS[e.key];
  if (arrow && state.tool === 'move' && !e.ctrlKey && !e.metaKey && !e.altKey) {
    e.preventDefault();
    const step = e.shiftKey ? 10 : 1;
    nudgeActiveLayer(arrow[0] * step, arrow[1] * step);
    return;
  }
  const tool = TOOL_LIST.find((t) => t.key === name);
  if (tool) { setTool(tool.id); return; }
  if (name === ']' || name === '[') {
    e.preventDefault();
    setSize(name === ']' ? largerSize(ts().size) : smallerSize(ts().size));
    return;
  }
  if (name === 'Backspace') {
    e.preventDefault();
    onBackspace();
  }
}

// Space released: panning ends and the tool's pointer shape comes back.
export function onKeyUp(e) {
  if (e.key !== ' ' || !input.spaceDown) return;
  input.spaceDown = false;
  setCursor();
  drawOverlay();
}

// Installs the key handlers on the page (once).
export function bindKeyboard() {
  const d = globalThis.document;
  if (d.body.dataset.keysBound) return;
  d.body.dataset.keysBound = '1';
  d.addEventListener('keydown', onKeyDown);
  d.addEventListener('keyup', onKeyUp);
  globalThis.addEventListener('blur', () => onKeyUp({ key: ' ' }));
}

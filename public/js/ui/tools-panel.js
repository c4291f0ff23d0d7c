// The tool pill: one button per tool, switching tools and the viewport's
// pointer shape for the current tool.
import { state } from '../state.js';
import { on, emit } from '../core/signals.js';
import { drawOverlay } from '../paint/overlay.js';
import { setCursor } from '../paint/viewport-cursor.js';
import { TOOLS } from '../paint/tools/index.js';
import { commitTransform } from '../paint/transform.js';
import { TOOL_LIST, TOOL_HINTS, iconSVG } from './tool-icons.js';
import { syncSizeUI } from './size-panel.js';
import { buildToolOptions } from './toolbar.js';

// Whether an id names a tool of the tool column that exists (the pill button
// and the Tool menu entry of one that does not are disabled).
export function isTool(id) {
  return TOOL_LIST.some((t) => t.id === id) && !!TOOLS[id];
}

// Fills the tool pill from the tool table; a click switches to that tool.
export function buildTools() {
  const d = globalThis.document;
  const pill = d.getElementById('tools');
  if (!pill || pill.childElementCount) return;
  for (const t of TOOL_LIST) {
    if (t.sep) {
      const rule = d.createElement('div');
      rule.className = 'tool-sep';
      pill.append(rule);
    }
    const b = d.createElement('button');
    b.type = 'button';
    b.className = 'tool-btn';
    b.dataset.tool = t.id;
    b.title = `${t.label} (${t.key})`;
    b.disabled = !isTool(t.id);
    b.innerHTML = iconSVG(t.id, 19);
    b.addEventListener('click', () => setTool(t.id));
    pill.append(b);
  }
  on('studio', () => setTool(state.tool, true));
  on('pen-tool', (id) => setTool(id));
  markTool();
}

// Highlights the current tool's button.
function markTool() {
  for (const b of globalThis.document.querySelectorAll('#tools .tool-btn')) {
    b.classList.toggle('on', b.dataset.tool === state.tool);
  }
}

// Switches to a tool: ignored during a press or for an unknown id; a free
// transform in progress is applied when another tool is chosen; then the
// controls, pointer, options, overlay and hint follow.
export function setTool(id, again = false) {
  if (state.busyStroke || !isTool(id)) return;
  if (id === state.tool && !again) return;
  if (id !== 'operation') commitTransform();
  state.tool = id;
  markTool();
  syncSizeUI();
  setCursor();
  buildToolOptions();
  emit('brush');
  drawOverlay();
  const hint = globalThis.document.getElementById('stHint');
  if (hint) hint.textContent = TOOL_HINTS[id] || '';
  const tool = TOOLS[id];
  if (tool && typeof tool.activate === 'function') tool.activate();
}

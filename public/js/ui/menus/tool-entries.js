// Menu entries that choose tools, in the tool pill's order and groups.
import { state } from '../../state.js';
import { TOOL_LIST } from '../tool-icons.js';
import { setTool, isTool } from '../tools-panel.js';

// The entry of one tool: its label and key, checked when current; disabled
// while the tool itself is not there yet.
export function toolEntry(id) {
  const t = TOOL_LIST.find((x) => x.id === id);
  return {
    label: t.label,
    key: t.key,
    check: state.tool === id,
    disabled: !isTool(id),
    action: () => setTool(id),
  };
}

// The Tool menu: every tool, with separators where the pill has rules.
export function toolMenu() {
  const out = [];
  for (const t of TOOL_LIST) {
    if (t.sep && out.length) out.push('-');
    out.push(toolEntry(t.id));
  }
  return out;
}

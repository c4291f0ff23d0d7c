// Whether the active layer may be drawn on; says why not when it may not.
import { state } from '../../state.js';
import { active } from '../../core/document.js';
import { toast } from '../../core/toast.js';

export const LOCKED_MSG = 'This layer is locked — untick Lock in the Layer panel to draw on it';
export const HIDDEN_MSG = 'This layer is hidden — show it to draw on it';

// True when there is a document and its active layer is neither locked nor hidden.
export function needEditable() {
  if (!state.doc) return false;
  const layer = active();
  if (!layer) return false;
  if (layer.lock) { toast(LOCKED_MSG); return false; }
  if (!layer.visible) { toast(HIDDEN_MSG); return false; }
  return true;
}

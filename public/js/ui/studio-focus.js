// Whether keys and pastes belong to the studio right now.
import { state } from '../state.js';
import { takesTyping } from './key-names.js';

// No dialog open, no typing into a field, a document open and the studio showing.
export function keysForStudio(target) {
  const d = globalThis.document;
  if (d.querySelector('dialog[open]')) return false;
  if (takesTyping(target) || takesTyping(d.activeElement)) return false;
  if (!state.doc) return false;
  const studio = d.getElementById('studio');
  return !!studio && !studio.classList.contains('hidden');
}

// The status bar's mode field: transparent colour, onion skin, recording.
import { state, anim, timelapse } from '../state.js';

// The field's text for the page's modes, joined by " · "; empty when none applies.
export function modeLabelText({ transparent, onion, recording, frames }) {
  const parts = [];
  if (transparent) parts.push('Transparent colour');
  if (onion) parts.push('Onion skin');
  if (recording) parts.push(`● REC ${frames}`);
  return parts.join(' · ');
}

// Rewrites the mode field from the current state.
export function updateModeLabel() {
  const el = globalThis.document?.getElementById('stMode');
  if (!el) return;
  el.textContent = modeLabelText({
    transparent: state.transparentMode,
    onion: anim.onion,
    recording: timelapse.on,
    frames: timelapse.frames.length,
  });
}

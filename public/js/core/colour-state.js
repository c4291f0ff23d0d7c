// The painting colours: main and second colour, the transparent mode (colour
// tools erase) and the recent colours. The one place that changes them; the
// colour panel, the tools and the assistant all go through here, and every
// change emits "colour" with the part that changed.
import { state } from '../state.js';
import { emit } from './signals.js';

export const RECENT_MAX = 10;

// A colour as kept: "#rrggbb" text in lower case.
function kept(hex) {
  return String(hex).toLowerCase();
}

// The recent list after using a colour: unchanged when it is already first,
// else the colour first, its older occurrence dropped, cut to ten.
export function withRecent(list, colour) {
  if (list[0] === colour) return list;
  return [colour, ...list.filter((c) => c !== colour)].slice(0, RECENT_MAX);
}

// Turns the transparent mode on or off.
export function setTransparent(on) {
  state.transparentMode = !!on;
  emit('colour', { part: 'transparent' });
}

// Makes hex the main colour; choosing a colour ends the transparent mode.
export function setMain(hex) {
  state.color = kept(hex);
  if (state.transparentMode) setTransparent(false);
  emit('colour', { part: 'main' });
}

// Makes hex the second colour.
export function setSecond(hex) {
  state.bgColor = kept(hex);
  emit('colour', { part: 'second' });
}

// Swaps the main and the second colour.
export function swapColours() {
  const main = state.color;
  const second = state.bgColor;
  setSecond(main);
  setMain(second);
}

// Black main colour, white second colour.
export function resetColours() {
  setSecond('#ffffff');
  setMain('#000000');
}

// Puts a colour first in the recent colours (the painting tools call this on a stroke).
export function addRecent(colour) {
  const next = withRecent(state.recent, kept(colour));
  if (next === state.recent) return;
  state.recent.splice(0, state.recent.length, ...next);
  emit('colour', { part: 'recent' });
}

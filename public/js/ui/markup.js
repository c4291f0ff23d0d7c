// Lists built from markup (layers, brush presets) are asked to redraw after
// every edit or tool change; giving an element the markup it holds already
// would rebuild its rows, their layout and canvases, for nothing.

// The markup each element was last given through showMarkup.
const shown = new WeakMap();

// Gives el this markup unless it holds it already.
export function showMarkup(el, markup) {
  if (shown.get(el) === markup) return;
  shown.set(el, markup);
  el.innerHTML = markup;
}

// Notes that el's contents were changed in place, so the next showMarkup
// writes them again.
export function forgetMarkup(el) {
  shown.delete(el);
}

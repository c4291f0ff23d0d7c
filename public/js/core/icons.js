// The page's symbol icons as inline SVG markup (24-unit grid, drawn in the
// text colour), so that no button depends on the fonts the system has: an
// emoji or symbol drawn from a font shows as an empty box where that font is
// missing. Pure strings, no DOM.

// Inner markup per symbol.
const SYMBOLS = {
  close: '<path d="M6.5 6.5l11 11M17.5 6.5l-11 11"/>',
  plus: '<path d="M12 5v14M5 12h14"/>',
  minus: '<path d="M5 12h14"/>',
  fit: '<path d="M14 4h6v6M10 20H4v-6M20 4l-6.5 6.5M4 20l6.5-6.5"/>',
  'rotate-left': '<path d="M5 13a7 7 0 1 0 2-5.2L4.5 10"/><path d="M4.5 5v5h5"/>',
  'rotate-right': '<path d="M19 13a7 7 0 1 1-2-5.2l2.5 2.2"/><path d="M19.5 5v5h-5"/>',
  mirror: '<path d="M4 9h15l-4-4M20 15H5l4 4"/>',
  eye: '<path d="M2.5 12S6 5.5 12 5.5 21.5 12 21.5 12 18 18.5 12 18.5 2.5 12 2.5 12z"/><circle cx="12" cy="12" r="3"/>',
  gear: '<circle cx="12" cy="12" r="3"/><path d="M12 3v2.5M12 18.5V21M3 12h2.5M18.5 12H21M5.6 5.6l1.8 1.8M16.6 16.6l1.8 1.8M5.6 18.4l1.8-1.8M16.6 7.4l1.8-1.8"/><circle cx="12" cy="12" r="6.5"/>',
  lock: '<rect x="5" y="11" width="14" height="10" rx="2"/><path d="M8 11V8a4 4 0 0 1 8 0v3"/>',
  trash: '<path d="M4 7h16M9.5 7V4.5h5V7M6.5 7l1 13h9l1-13M10 11v5.5M14 11v5.5"/>',
  duplicate: '<rect x="8.5" y="8.5" width="11.5" height="11.5" rx="2"/><path d="M15.5 8.5V5a1 1 0 0 0-1-1H5a1 1 0 0 0-1 1v9.5a1 1 0 0 0 1 1h3.5"/>',
  'merge-down': '<path d="M12 4v11M7 10l5 5 5-5M5 20h14"/>',
  up: '<path d="M12 6.5l6.5 10h-13z" fill="currentColor"/>',
  down: '<path d="M12 17.5l6.5-10h-13z" fill="currentColor"/>',
  right: '<path d="M8 5.5l9 6.5-9 6.5z" fill="currentColor"/>',
  clear: '<path d="M9 5h11v14H9l-6-7z"/><path d="M12 9l5 6M17 9l-5 6"/>',
  theme: '<circle cx="12" cy="12" r="8"/><path d="M12 4a8 8 0 0 1 0 16z" fill="currentColor"/>',
  spark: '<path d="M12 2.5l2.3 7.2 7.2 2.3-7.2 2.3-2.3 7.2-2.3-7.2L2.5 12l7.2-2.3z" fill="currentColor" stroke="none"/>',
  more: '<circle cx="5.5" cy="12" r="1.6" fill="currentColor" stroke="none"/><circle cx="12" cy="12" r="1.6" fill="currentColor" stroke="none"/><circle cx="18.5" cy="12" r="1.6" fill="currentColor" stroke="none"/>',
  undo: '<path d="M9 14L4 9l5-5"/><path d="M4 9h10.5a5.5 5.5 0 0 1 0 11H11"/>',
  redo: '<path d="M15 14l5-5-5-5"/><path d="M20 9H9.5a5.5 5.5 0 0 0 0 11H13"/>',
  check: '<path d="M5 12.5l4.5 4.5L19 7.5"/>',
};

// The markup of an svg element around inner markup, at a CSS size in pixels.
export function svgMarkup(inner, size = 16, className = 'ico') {
  const cls = className ? ` class="${className}"` : '';
  return `<svg${cls} viewBox="0 0 24 24" width="${size}" height="${size}" fill="none" stroke="currentColor" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true">${inner}</svg>`;
}

// The markup of one symbol icon; an unknown name gives an empty svg.
export function symbolSVG(name, size = 16) {
  return svgMarkup(SYMBOLS[name] || '', size);
}

// The names of every symbol icon.
export const SYMBOL_NAMES = Object.freeze(Object.keys(SYMBOLS));

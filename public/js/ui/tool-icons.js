// The tool column's table (id, label, key, group) and the line icons of the
// tools and snap modes: SVG markup on a 24-unit grid drawn in currentColor.
import { svgMarkup } from '../core/icons.js';

// Tools top to bottom; `sep` starts a new group.
export const TOOL_LIST = [
  { id: 'brush', label: 'Brush', key: 'B' },
  { id: 'eraser', label: 'Eraser', key: 'E' },
  { id: 'dot', label: 'Dot pen', key: 'Shift+B' },
  { id: 'smudge', label: 'Smudge', key: 'R' },
  { id: 'move', label: 'Move', key: 'V', sep: true },
  { id: 'operation', label: 'Transform', key: 'O' },
  { id: 'fillsel', label: 'Fill selection', key: 'N', sep: true },
  { id: 'lassofill', label: 'Lasso fill', key: 'Shift+L' },
  { id: 'fill', label: 'Bucket', key: 'G' },
  { id: 'gradient', label: 'Gradient', key: 'Shift+G' },
  { id: 'select', label: 'Select', key: 'M', sep: true },
  { id: 'lasso', label: 'Lasso', key: 'L' },
  { id: 'wand', label: 'Magic wand', key: 'W' },
  { id: 'selpen', label: 'Select pen', key: 'S' },
  { id: 'selerase', label: 'Select eraser', key: 'Shift+S' },
  { id: 'text', label: 'Text', key: 'T', sep: true },
  { id: 'shape', label: 'Shapes', key: 'U' },
  { id: 'eyedropper', label: 'Eyedropper', key: 'I' },
  { id: 'hand', label: 'Hand', key: 'H' },
];

// Status bar hints of the tools.
export const TOOL_HINTS = {
  brush: 'Shift-click: straight line · Alt: pick a colour · [ ] change size · hold still at the end to make a shape',
  eraser: 'Erases with the shape of the current brush',
  dot: 'Hard 1-pixel-style pen for pixel art',
  smudge: 'Drag to smear paint',
  move: 'Drag to move the layer (or the selection) · arrow keys nudge',
  operation: 'Drag inside to move, corners to resize (Shift keeps the shape), outside to rotate · Enter applies, Esc cancels',
  fillsel: 'Click to fill the selection (or the whole layer) with the colour',
  lassofill: 'Draw a loop to fill it with colour',
  fill: 'Click to fill an area',
  gradient: 'Drag to draw a gradient',
  select: 'Drag to select · Shift adds · Alt removes',
  lasso: 'Draw around an area to select it · Shift adds · Alt removes',
  wand: 'Click an area to select it · Shift adds · Alt removes',
  selpen: 'Paint to add to the selection',
  selerase: 'Paint to remove from the selection',
  text: 'Click where the text should go',
  shape: 'Drag to draw · Shift keeps it even',
  eyedropper: 'Click to pick a colour',
  hand: 'Drag to move around',
};

const CORNERS = 'M4 8V4h4M16 4h4v4M20 16v4h-4M8 20H4v-4';

// Inner SVG markup per icon (24-unit grid).
const ICONS = {
  brush: '<path d="M20 4l-8.5 8.5"/><path d="M11.5 12.5c-2-.6-3.6.6-4 2.6-.3 1.6-1.2 2.6-3 2.9 2.6 1.8 6.7 1.4 8-1.2.7-1.4.4-3.2-1-4.3z"/><path d="M3 21c3-.5 6-1 9-.3"/>',
  eraser: '<path d="M8.5 17.5l-4-4a1.5 1.5 0 0 1 0-2.1l7.5-7.5a1.5 1.5 0 0 1 2.1 0l5 5a1.5 1.5 0 0 1 0 2.1l-6.6 6.5z"/><path d="M8 8l8 8"/><path d="M4 21h16"/>',
  dot: '<rect x="4" y="15" width="4" height="4"/><rect x="10" y="10" width="4" height="4"/><rect x="16" y="5" width="4" height="4"/>',
  smudge: '<path d="M3 6c2-2 4 2 6 0s4 2 6 0 4 2 6 0"/><path d="M10 21v-7.5a1.5 1.5 0 0 1 3 0V16"/><path d="M13 15.5a1.5 1.5 0 0 1 3 0v1a1.5 1.5 0 0 1 3 0V18a4 4 0 0 1-4 3h-3"/><path d="M10 13.5V11"/>',
  move: '<path d="M12 3v18M3 12h18"/><path d="M9 6l3-3 3 3M9 18l3 3 3-3M6 9l-3 3 3 3M18 9l3 3-3 3"/>',
  operation: '<rect x="6" y="6" width="12" height="12" stroke-dasharray="2 2.2"/><rect x="3.5" y="3.5" width="4" height="4"/><rect x="16.5" y="3.5" width="4" height="4"/><rect x="3.5" y="16.5" width="4" height="4"/><rect x="16.5" y="16.5" width="4" height="4"/>',
  fillsel: '<rect x="3.5" y="3.5" width="17" height="17" rx="3" stroke-dasharray="2.4 2.4"/><rect x="8" y="8" width="8" height="8" fill="currentColor"/>',
  lassofill: '<path d="M6 16c-3-2-3-6 0-8.5S15 4 18.5 6.5 20 14 14 15.5c-3 .8-6 .7-8 .5z"/><path d="M6 16C3 10 12 6 18.5 6.5 20 14 14 15.5 6 16z" fill="currentColor" opacity=".45" stroke="none"/><path d="M6 16c-1 2 0 4 2 5"/>',
  fill: '<path d="M5 11l7-7 7 7-7 7z"/><path d="M5 11h14"/><path d="M19.5 15s-1.8 2.2-1.8 3.4a1.8 1.8 0 0 0 3.6 0c0-1.2-1.8-3.4-1.8-3.4z"/>',
  gradient: '<rect x="4" y="4" width="16" height="16" rx="3"/><path d="M4 14L14 4M4 19L19 4M9 20L20 9M15 20l5-5"/>',
  select: '<path d="' + CORNERS + '"/><path d="M11 4h2M11 20h2M4 11v2M20 11v2"/>',
  lasso: '<ellipse cx="12.5" cy="10" rx="8" ry="5.5" stroke-dasharray="2.4 2.2"/><path d="M7 14.5c-1 2 0 4.5 2.5 5.5"/>',
  wand: '<path d="M4 20L14 10"/><path d="M17 3v3M17 12v3M11 6l2 2M21 6l-2 2M20.5 9H23M11 9h2.5" />',
  selpen: '<path d="M4 8V4h4M4 16v4h4M16 4h4v4"/><path d="M11 19l1-4 7-7 3 3-7 7z"/>',
  selerase: '<path d="M4 8V4h4M4 16v4h4M16 4h4v4"/><path d="M13 20l-3-3 7-7 4 4-6 6z"/><path d="M13 20h8"/>',
  text: '<path d="M5 7V4h14v3"/><path d="M12 4v16"/><path d="M9 20h6"/>',
  shape: '<circle cx="9" cy="9" r="5.5"/><rect x="10" y="10" width="10.5" height="10.5" rx="2.5"/>',
  eyedropper: '<path d="M14.5 4.5l5 5"/><path d="M17 2.5l4.5 4.5-3 3-4.5-4.5z"/><path d="M15.5 8.5L6 18l-2 3-1-1 3-2 9.5-9.5"/>',
  hand: '<path d="M8 13V6a1.5 1.5 0 0 1 3 0v5M11 11V4.5a1.5 1.5 0 0 1 3 0V11M14 11V5.5a1.5 1.5 0 0 1 3 0V12"/><path d="M17 12V8.5a1.5 1.5 0 0 1 3 0V14c0 4-3 7-7 7h-1c-3 0-4.5-1.5-6-4l-2.5-4a1.5 1.5 0 0 1 2.5-1.6L8 13"/>',
  // snap modes
  'snap-off': '<circle cx="12" cy="12" r="8"/><path d="M6.5 17.5l11-11"/>',
  'snap-parallel': '<path d="M4 7h16M4 12h16M4 17h16"/>',
  'snap-crisscross': '<path d="M9 4v16M15 4v16M4 9h16M4 15h16"/>',
  'snap-vanish': '<path d="M12 12L3 5M12 12L21 5M12 12L3 19M12 12L21 19M12 12H2M12 12h10"/><circle cx="12" cy="12" r="1.2" fill="currentColor"/>',
  'snap-radial': '<path d="M12 3v18M3 12h18M5.6 5.6l12.8 12.8M18.4 5.6L5.6 18.4"/>',
  'snap-circle': '<circle cx="12" cy="12" r="8.5"/><circle cx="12" cy="12" r="4.5"/>',
};

// The SVG element markup of an icon at a CSS size.
export function iconSVG(name, size = 19) {
  return svgMarkup(ICONS[name] || '', size, '');
}

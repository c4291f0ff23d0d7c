// Icons of the page's fixed markup: every element with a data-icon attribute
// gets that symbol drawn as inline SVG in front of its text.
import { symbolSVG } from '../core/icons.js';

// Draws the icon of every [data-icon] element under root (once each).
export function drawStaticIcons(root = document) {
  for (const el of root.querySelectorAll('[data-icon]')) {
    if (el.querySelector(':scope > svg')) continue;
    const size = el.classList.contains('pclose') ? 12 : 15;
    el.insertAdjacentHTML('afterbegin', symbolSVG(el.dataset.icon, size));
  }
}

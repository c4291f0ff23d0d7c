// The menu bar: thirteen buttons whose menus are built afresh at each opening;
// while one is open, moving onto another button opens that one instead.
import { showMenu, closeMenus, openMenus } from './menu.js';
import { MENUS } from './menus/bar.js';

const DROP = 4;  // a menu's top sits this far below its button

// Opens the menu of a bar button under it and marks the button open.
function openBarMenu(btn, menu) {
  const r = btn.getBoundingClientRect();
  showMenu(menu.build, r.left, r.bottom + DROP);
  btn.classList.add('open');
}

// The open bar button, or null.
function openButton(bar) {
  return bar.querySelector('.mb-btn.open');
}

// Fills #menubar with its buttons (once).
export function buildMenubar() {
  const bar = globalThis.document.getElementById('menubar');
  if (!bar || bar.childElementCount) return;
  for (const menu of MENUS) {
    const btn = globalThis.document.createElement('button');
    btn.type = 'button';
    btn.className = 'mb-btn';
    btn.textContent = menu.title;
    btn.dataset.menu = menu.title;
    btn.addEventListener('click', () => {
      const wasOpen = btn.classList.contains('open') && openMenus().length > 0;
      closeMenus();
      if (!wasOpen) openBarMenu(btn, menu);
    });
    btn.addEventListener('pointerenter', () => {
      const current = openButton(bar);
      if (current && current !== btn && openMenus().length) openBarMenu(btn, menu);
    });
    bar.append(btn);
  }
}

// The drop-down menu component used by the menu bar, palette and swatch menus,
// the gallery's project menu and every submenu.
//
// An entry is "-" (a separator) or a record {label, key, check, disabled, sub,
// action}; label, check, disabled and sub may be functions, evaluated each time
// the menu opens so the menu always shows the present state.

import { symbolSVG } from '../core/icons.js';

const MARGIN = 4;        // kept between a menu and the window's edges (screen pixels)
const SUB_DX = 2;        // a submenu's left edge sits this far right of its entry
const SUB_DY = -4;       // and its top this far above the entry's top

// Documents whose outside-press and Escape listeners are installed.
const listening = new WeakSet();

// The value of an entry field that may be given as a function.
function val(x) {
  return typeof x === 'function' ? x() : x;
}

// The open menus (not the gel drop-downs' pop-ups), lowest level first.
export function openMenus() {
  return [...document.querySelectorAll('.menu[data-level]')]
    .sort((a, b) => Number(a.dataset.level) - Number(b.dataset.level));
}

// Closes the open menus of level and deeper; with no level, all of them and
// the menu bar's open mark.
export function closeMenus(level) {
  const from = level === undefined ? 0 : level;
  for (const m of openMenus()) if (Number(m.dataset.level) >= from) m.remove();
  if (from === 0) {
    for (const b of document.querySelectorAll('#menubar .open')) b.classList.remove('open');
  }
}

// Keeps a menu inside the window with the margin: its place for a wish of (x, y).
export function placeInside(x, y, w, h, vw, vh) {
  return [
    Math.max(MARGIN, Math.min(x, vw - w - MARGIN)),
    Math.max(MARGIN, Math.min(y, vh - h - MARGIN)),
  ];
}

// Builds one row for an entry record.
function buildRow(entry, level) {
  const row = document.createElement('div');
  row.className = 'mi';
  const disabled = !!val(entry.disabled);
  const sub = entry.sub;
  if (disabled) row.classList.add('disabled');
  const check = document.createElement('span');
  check.className = 'mc';
  if (val(entry.check)) check.innerHTML = symbolSVG('check', 12);
  const label = document.createElement('span');
  label.className = 'ml';
  label.textContent = String(val(entry.label) ?? '');
  row.append(check, label);
  if (entry.key) {
    const key = document.createElement('span');
    key.className = 'mk';
    key.textContent = entry.key;
    row.append(key);
  }
  if (sub) {
    const arrow = document.createElement('span');
    arrow.className = 'ms';
    arrow.innerHTML = symbolSVG('right', 10);
    row.append(arrow);
  }
  row.addEventListener('pointerenter', () => {
    closeMenus(level + 1);
    for (const r of row.parentElement.querySelectorAll('.mi.open')) r.classList.remove('open');
    if (!sub || disabled) return;
    row.classList.add('open');
    const r = row.getBoundingClientRect();
    showMenu(val(sub) || [], r.right + SUB_DX, r.top + SUB_DY, level + 1);
  });
  row.addEventListener('click', () => {
    if (disabled || sub) return;
    closeMenus();
    if (typeof entry.action === 'function') entry.action();
  });
  return row;
}

// Opens a menu of entries (a list, or a function giving one) at window
// position (x, y) at level (0 unless given), kept inside the window, and returns it.
export function showMenu(entries, x, y, level = 0) {
  installMenuListeners();
  closeMenus(level);
  const menu = document.createElement('div');
  menu.className = 'menu';
  menu.dataset.level = String(level);
  menu.setAttribute('role', 'menu');
  for (const entry of val(entries) || []) {
    if (entry === '-') {
      const sep = document.createElement('div');
      sep.className = 'sep';
      menu.append(sep);
    } else if (entry) {
      menu.append(buildRow(entry, level));
    }
  }
  menu.style.left = '0px';
  menu.style.top = '0px';
  menu.style.maxHeight = (window.innerHeight - 2 * MARGIN) + 'px';
  document.body.append(menu);
  const [left, top] = placeInside(x, y, menu.offsetWidth, menu.offsetHeight, window.innerWidth, window.innerHeight);
  menu.style.left = left + 'px';
  menu.style.top = top + 'px';
  return menu;
}

// A press outside every open menu and the menu bar closes the menus; it runs
// before the press reaches its target, and the press then goes on as usual.
function onOutsidePress(e) {
  const menus = openMenus();
  if (!menus.length) return;
  const t = e.target;
  if (menus.some((m) => m.contains(t))) return;
  const bar = document.getElementById('menubar');
  if (bar && bar.contains(t)) return;
  closeMenus();
}

// Escape closes the open menus and does nothing else.
function onKey(e) {
  if (e.key === 'Escape' && openMenus().length) {
    e.preventDefault();
    e.stopPropagation();
    closeMenus();
  }
}

// Installs the page-wide listeners the menus need (once).
export function installMenuListeners(doc = document) {
  if (listening.has(doc)) return;
  listening.add(doc);
  doc.addEventListener('pointerdown', onOutsidePress, true);
  doc.addEventListener('keydown', onKey, true);
}

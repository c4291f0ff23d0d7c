// Gel drop-down: every single-choice, one-row select is shown as a gel button
// with its own pop-up. The select stays in the page, hidden, as the one source
// of truth, so code that reads or sets it keeps working.

import { symbolSVG } from '../core/icons.js';

// The gel button of each select that has one.
const buttons = new WeakMap();
// The select each open pop-up belongs to, and its keyboard mark.
const popSelect = new WeakMap();

// The browser's own accessors of a select (absent when loaded outside a page).
const SELECT_PROTO = globalThis.HTMLSelectElement ? globalThis.HTMLSelectElement.prototype : {};
const VALUE_DESC = Object.getOwnPropertyDescriptor(SELECT_PROTO, 'value');
const INDEX_DESC = Object.getOwnPropertyDescriptor(SELECT_PROTO, 'selectedIndex');
const WATCHED = ['disabled', 'hidden', 'class', 'title', 'selected', 'label', 'style'];
const SMALL = 8;   // space kept under a pop-up opening downwards (screen pixels)

// The gel button standing for select, if it has one.
export function gselButton(select) {
  return buttons.get(select) || null;
}

// The open pop-up, if any (only one is open at a time).
function openPop() {
  return document.querySelector('.menu.gsel-pop');
}

// Classes the button copies from its select: all but the native field look and our own marks.
function copiedClasses(select) {
  return [...select.classList].filter((c) => c !== 'field' && c !== 'gsel-native' && c !== 'hidden');
}

// True when code has hidden the select.
function selectHidden(select) {
  return select.hidden || select.classList.contains('hidden') || select.style.display === 'none';
}

// Brings select's button in step: label, disabled state, tooltip and hidden state.
export function gselSync(select) {
  const btn = buttons.get(select);
  if (!btn) return;
  const opt = select.selectedIndex >= 0 ? select.options[select.selectedIndex] : null;
  const label = btn.querySelector('.gsel-label');
  const text = opt ? opt.text : '';
  if (label.textContent !== text) label.textContent = text;
  btn.disabled = select.disabled;
  if (select.title) btn.title = select.title; else btn.removeAttribute('title');
  btn.classList.toggle('hidden', selectHidden(select));
  if (!btn.isConnected && select.isConnected) select.after(btn);
  const pop = openPop();
  if (pop && popSelect.get(pop)?.select === select && (select.disabled || selectHidden(select))) gselClose();
}

// Makes code that sets the value or the selected index update the button
// (browsers fire no event for those).
function watchValue(select) {
  Object.defineProperty(select, 'value', {
    configurable: true,
    get() { return VALUE_DESC.get.call(this); },
    set(v) { VALUE_DESC.set.call(this, v); gselSync(this); },
  });
  Object.defineProperty(select, 'selectedIndex', {
    configurable: true,
    get() { return INDEX_DESC.get.call(this); },
    set(v) { INDEX_DESC.set.call(this, v); gselSync(this); },
  });
  new MutationObserver(() => gselSync(select)).observe(select, {
    attributes: true, attributeFilter: WATCHED, childList: true, subtree: true, characterData: true,
  });
  select.addEventListener('change', () => gselSync(select));
  select.addEventListener('input', () => gselSync(select));
}

// Gives a select its gel button, unless it has one, allows several choices or shows several rows.
export function gselify(select) {
  if (!(select instanceof HTMLSelectElement)) return null;
  if (buttons.has(select)) return buttons.get(select);
  if (select.multiple || select.size > 1) return null;
  const btn = document.createElement('button');
  btn.type = 'button';
  btn.className = ['gsel', ...copiedClasses(select)].join(' ');
  const inline = select.getAttribute('style');
  if (inline) btn.setAttribute('style', inline);
  btn.innerHTML = `<span class="gsel-label"></span><span class="gsel-knob">${symbolSVG('down', 10)}</span>`;
  btn.addEventListener('click', () => gselShow(select));
  btn.addEventListener('keydown', (e) => onButtonKey(select, e));
  buttons.set(select, btn);
  select.after(btn);
  select.classList.add('gsel-native');
  watchValue(select);
  gselSync(select);
  return btn;
}

// Gives every select under root (and root itself) its gel button.
export function gselAll(root = document) {
  if (root instanceof HTMLSelectElement) gselify(root);
  if (root.querySelectorAll) for (const s of root.querySelectorAll('select')) gselify(s);
}

// From now on every select added to the page gets its button at once; a
// select taken out of the page takes its button with it.
export function gselWatch(root = document.body) {
  new MutationObserver((records) => {
    for (const r of records) {
      for (const n of r.addedNodes) if (n.nodeType === 1) gselAll(n);
      for (const n of r.removedNodes) {
        if (n.nodeType !== 1) continue;
        const selects = n instanceof HTMLSelectElement ? [n] : [...n.querySelectorAll('select')];
        for (const s of selects) {
          const btn = buttons.get(s);
          if (btn && !s.isConnected) btn.remove();
        }
      }
    }
  }).observe(root, { childList: true, subtree: true });
}

// The index of the next choosable option from index in direction dir, or -1.
function stepIndex(select, index, dir) {
  for (let i = index + dir; i >= 0 && i < select.options.length; i += dir) {
    const o = select.options[i];
    if (!o.disabled && !o.hidden && !(o.parentElement instanceof HTMLOptGroupElement && o.parentElement.disabled)) return i;
  }
  return -1;
}

// Arrow keys on a closed button choose the next or previous option at once.
function onButtonKey(select, e) {
  if (openPop()) return;   // the open pop-up takes the keys (see onPopKey)
  if (e.key !== 'ArrowDown' && e.key !== 'ArrowUp') return;
  e.preventDefault();
  const i = stepIndex(select, select.selectedIndex, e.key === 'ArrowDown' ? 1 : -1);
  if (i >= 0) gselPick(select, i);
}

// Scrolls the pop-up (and nothing else) so that entry el shows.
function reveal(pop, el) {
  if (el.offsetTop < pop.scrollTop) pop.scrollTop = el.offsetTop - 4;
  else if (el.offsetTop + el.offsetHeight > pop.scrollTop + pop.clientHeight) {
    pop.scrollTop = el.offsetTop + el.offsetHeight - pop.clientHeight + 4;
  }
}

// Stops the key-up of a key that chose an entry from clicking the focused button again.
function swallowKeyUp(key) {
  const h = (e) => {
    if (e.key !== key) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    window.removeEventListener('keyup', h, true);
  };
  window.addEventListener('keyup', h, true);
  setTimeout(() => window.removeEventListener('keyup', h, true), 1000);
}

// Moves the keyboard mark of the open pop-up to entry number k (clamped to the list).
function markEntry(pop, k) {
  const entries = [...pop.querySelectorAll('.mi')];
  if (!entries.length) return;
  const state = popSelect.get(pop);
  state.mark = Math.max(0, Math.min(entries.length - 1, k));
  entries.forEach((el, i) => el.classList.toggle('kbd', i === state.mark));
  reveal(pop, entries[state.mark]);
}

// Keys while a pop-up is open: arrows move the mark, Enter or Space choose, Escape closes.
// Runs before anything else sees the key, so Escape never reaches an open dialog.
function onPopKey(e) {
  const pop = openPop();
  if (!pop) return;
  const state = popSelect.get(pop);
  const entries = [...pop.querySelectorAll('.mi')];
  const take = () => { e.preventDefault(); e.stopImmediatePropagation(); };
  if (e.key === 'Escape') {
    take();
    const btn = buttons.get(state.select);
    gselClose();
    if (btn) btn.focus();
  } else if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
    take();
    markEntry(pop, state.mark + (e.key === 'ArrowDown' ? 1 : -1));
  } else if (e.key === 'Enter' || e.key === ' ') {
    take();
    const el = entries[state.mark];
    if (el && !el.classList.contains('disabled')) {
      swallowKeyUp(e.key);
      gselPick(state.select, Number(el.dataset.index));
    }
  } else if (e.key === 'Tab') {
    gselClose();
  }
}

// Builds the pop-up's entries: option groups as headings, a check on the chosen option.
function fillPop(pop, select) {
  const add = (opt, groupDisabled) => {
    if (opt.hidden) return;
    const el = document.createElement('div');
    el.className = 'mi';
    el.dataset.index = String(opt.index);
    if (opt.disabled || groupDisabled) el.classList.add('disabled');
    const check = document.createElement('span');
    check.className = 'mc';
    if (opt.index === select.selectedIndex) check.innerHTML = symbolSVG('check', 12);
    const label = document.createElement('span');
    label.className = 'ml';
    label.textContent = opt.text;
    el.append(check, label);
    pop.append(el);
  };
  for (const child of select.children) {
    if (child instanceof HTMLOptGroupElement) {
      const head = document.createElement('div');
      head.className = 'mhead';
      head.textContent = child.label;
      pop.append(head);
      for (const o of child.children) if (o instanceof HTMLOptionElement) add(o, child.disabled);
    } else if (child instanceof HTMLOptionElement) {
      add(child, false);
    }
  }
}

// Places the pop-up by its button: below when it fits or when there is less
// room above, else above; inside the window (screen pixels).
function placePop(pop, btn) {
  const r = btn.getBoundingClientRect();
  const vw = window.innerWidth;
  const vh = window.innerHeight;
  pop.style.minWidth = Math.max(r.width, 120) + 'px';
  pop.style.maxHeight = Math.round(vh * 0.6) + 'px';
  const w = pop.offsetWidth;
  const h = pop.offsetHeight;
  const left = Math.max(6, Math.min(r.left, vw - 6 - w));
  const below = vh - r.bottom - SMALL;
  const top = (h <= below || r.top < below) ? r.bottom + 4 : Math.max(6, r.top - 4 - h);
  pop.style.left = left + 'px';
  pop.style.top = top + 'px';
}

// Opens select's pop-up, or closes it when it is open; only one is open at a time.
export function gselShow(select) {
  const btn = buttons.get(select);
  if (!btn || select.disabled) return;
  const current = openPop();
  const wasMine = current && popSelect.get(current)?.select === select;
  gselClose();
  if (wasMine) return;
  const pop = document.createElement('div');
  pop.className = 'menu gsel-pop';
  pop.setAttribute('role', 'listbox');
  fillPop(pop, select);
  popSelect.set(pop, { select, mark: -1 });
  pop.addEventListener('click', (e) => {
    const el = e.target.closest('.mi');
    if (el && !el.classList.contains('disabled')) gselPick(select, Number(el.dataset.index));
  });
  // Inside the open dialog that holds the select, so the dialog does not make it inert.
  const host = select.closest('dialog[open]') || document.body;
  host.append(pop);
  if (typeof pop.showPopover === 'function') {
    pop.setAttribute('popover', 'manual');
    try { pop.showPopover(); } catch { /* shown in place, under dialogs */ }
  }
  placePop(pop, btn);
  btn.classList.add('open');
  const entries = [...pop.querySelectorAll('.mi')];
  const chosen = entries.findIndex((el) => Number(el.dataset.index) === select.selectedIndex);
  if (chosen >= 0) {
    popSelect.get(pop).mark = chosen;
    reveal(pop, entries[chosen]);
  } else {
    popSelect.get(pop).mark = 0;
  }
  window.addEventListener('keydown', onPopKey, true);
  document.addEventListener('pointerdown', onOutsidePress, true);
  document.addEventListener('scroll', onOutsideScroll, true);
  window.addEventListener('resize', gselClose);
  document.addEventListener('close', gselClose, true);
}

// Chooses option index of select as if the artist had: fires "input" and
// "change" when it differs, then closes the pop-up and focuses the button.
export function gselPick(select, index) {
  if (index >= 0 && index < select.options.length && index !== select.selectedIndex) {
    INDEX_DESC.set.call(select, index);
    select.dispatchEvent(new Event('input', { bubbles: true }));
    select.dispatchEvent(new Event('change', { bubbles: true }));
  }
  gselSync(select);
  gselClose();
  const btn = buttons.get(select);
  if (btn) btn.focus();
}

// Closes the open pop-up, if any.
export function gselClose() {
  const pop = openPop();
  window.removeEventListener('keydown', onPopKey, true);
  document.removeEventListener('pointerdown', onOutsidePress, true);
  document.removeEventListener('scroll', onOutsideScroll, true);
  window.removeEventListener('resize', gselClose);
  document.removeEventListener('close', gselClose, true);
  if (!pop) return;
  const state = popSelect.get(pop);
  const btn = state && buttons.get(state.select);
  if (btn) btn.classList.remove('open');
  pop.remove();
}

// A press outside the pop-up and its button closes it.
function onOutsidePress(e) {
  const pop = openPop();
  if (!pop) return;
  const btn = buttons.get(popSelect.get(pop)?.select);
  if (pop.contains(e.target) || (btn && btn.contains(e.target))) return;
  gselClose();
}

// A scroll anywhere outside the pop-up closes it.
function onOutsideScroll(e) {
  const pop = openPop();
  if (pop && !(e.target instanceof Node && pop.contains(e.target))) gselClose();
}

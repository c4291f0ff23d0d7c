// The Keyboard shortcuts and About dialogs, both in the form dialog.
import { escapeHTML } from '../core/colour.js';
import { openForm } from './form-dialog.js';
import { input } from '../state.js';
import { PEN_STATUS } from '../paint/native-pen.js';

// Opens an information form with only its "Close" button (Cancel hidden until it closes).
function infoForm(title, html) {
  const cancel = globalThis.document.getElementById('fdCancel');
  const dlg = openForm({ title, okLabel: 'Close', fields: [{ type: 'html', id: 'info', html }] });
  if (cancel && dlg) {
    cancel.hidden = true;
    dlg.addEventListener('close', () => { cancel.hidden = false; }, { once: true });
  }
  return dlg;
}

// Keys that no menu entry carries.
export const FIXED_ROWS = [
  ['Pan', 'Space + drag / middle mouse'],
  ['Zoom', 'Mouse wheel / pinch'],
  ['Rotate view', 'Alt + wheel / two-finger twist'],
  ['Brush size', '[ and ]'],
  ['Pick a colour', 'Alt + click'],
  ['Straight line', 'Shift + click'],
  ['Undo / redo', 'Two / three-finger tap'],
];

// Every keyed top-level entry of menus ([{title, build}]) as [menu ▸ label, key], then the fixed rows.
export function shortcutRows(menus) {
  const rows = [];
  for (const m of menus) {
    for (const e of m.build()) {
      if (e && e !== '-' && e.key) rows.push([`${m.title} ▸ ${typeof e.label === 'function' ? e.label() : e.label}`, e.key]);
    }
  }
  return rows.concat(FIXED_ROWS);
}

// File and Help ▸ Keyboard shortcuts…: the rows of the menus as a two-column grid with the keys in key caps.
export function shortcutsDialog(menus) {
  const cells = shortcutRows(menus)
    .map(([what, keys]) => `<span class="sc-what">${escapeHTML(what)}</span><span class="sc-keys"><kbd class="keycap">${escapeHTML(keys)}</kbd></span>`)
    .join('');
  return infoForm('Keyboard shortcuts', `<div class="shortcut-grid">${cells}</div>`);
}

// Help ▸ About Ombrel: icon, name, maker, version and where it runs.
export function aboutDialog() {
  const where = globalThis.document.body.classList.contains('desktop') ? 'desktop app' : 'browser';
  const html = '<div class="about-box"><img src="icon.svg" alt="" width="64" height="64">'
    + '<div class="about-lines"><div class="about-name">Ombrel</div>'
    + '<div class="about-maker">Pendlemark</div>'
    + `<div class="about-version">Version 1.0 · ${where}</div>`
    + '<div class="about-note">Painting app with Claude built in.<br>Projects are saved as .brv files.</div>'
    + (input.penSeen ? `<div class="about-note about-pen">${PEN_STATUS}</div>` : '')
    + '</div></div>';
  return infoForm('About Ombrel', html);
}

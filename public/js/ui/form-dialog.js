// The one form dialog through which filters, sizes, brush settings, layer
// properties and small settings ask for values, with an optional live preview.
//
// A field is {id, type, label, value, min, max, step, options, html}; its
// control gets the id "f_" + id (a slider's number box "f_" + id + "_n").

import { escapeHTML } from '../core/colour.js';
import { gselAll } from './gel-select.js';
import { openDialog } from './dialogs.js';
import { state } from '../state.js';
import { requestRender } from '../core/render.js';

const PREVIEW_WAIT = 60;   // ms after the last change before the preview runs
const FOCUS_WAIT = 30;     // ms after opening before the first text field gets the focus

// The form waiting for its dialog to close: {fields, ok, cancel, preview, clearPreview, timer}.
const pending = new WeakMap();

const $ = (id) => document.getElementById(id);

// Attribute text for the optional bounds of a field.
function bounds(f, withStep) {
  let a = '';
  if (f.min !== undefined && f.min !== null) a += ` min="${escapeHTML(f.min)}"`;
  if (f.max !== undefined && f.max !== null) a += ` max="${escapeHTML(f.max)}"`;
  if (withStep) a += ` step="${escapeHTML(f.step ?? 1)}"`;
  return a;
}

// The markup of one field's control.
export function fieldHTML(f) {
  const id = 'f_' + escapeHTML(f.id);
  const label = escapeHTML(f.label ?? '');
  const value = escapeHTML(f.value ?? '');
  switch (f.type) {
    case 'html':
      return String(f.html ?? '');
    case 'check':
      return `<label class="check"><input type="checkbox" id="${id}"${f.value ? ' checked' : ''}> ${label}</label>`;
    case 'range':
      return `<div class="frow"><span>${label}</span>` +
        `<input type="range" id="${id}"${bounds(f, true)} value="${value}">` +
        `<input type="number" class="field" id="${id}_n"${bounds(f, true)} value="${value}"></div>`;
    case 'select': {
      const opts = (f.options || []).map((o) => {
        const [v, text] = Array.isArray(o) ? o : [o, o];
        const sel = String(v) === String(f.value) ? ' selected' : '';
        return `<option value="${escapeHTML(v)}"${sel}>${escapeHTML(text)}</option>`;
      }).join('');
      return `<label class="frow wide2"><span>${label}</span><select id="${id}">${opts}</select></label>`;
    }
    case 'color':
      return `<label class="frow wide2"><span>${label}</span><input type="color" id="${id}" value="${value}"></label>`;
    case 'textarea':
      return `<label>${label}<textarea class="field" id="${id}" rows="3">${value}</textarea></label>`;
    case 'number':
      return `<label class="frow wide2"><span>${label}</span><input type="number" class="field" id="${id}"${bounds(f, false)} value="${value}"></label>`;
    default:
      return `<label class="frow wide2"><span>${label}</span><input type="${escapeHTML(f.type || 'text')}" class="field" id="${id}"${bounds(f, false)} value="${value}"></label>`;
  }
}

// Reads the values of the fields from their controls: {id: value}.
export function readValues(fields) {
  const values = {};
  for (const f of fields) {
    if (f.type === 'html') continue;
    const el = $('f_' + f.id);
    if (!el) continue;
    if (f.type === 'check') values[f.id] = el.checked;
    else if (f.type === 'range') values[f.id] = Number(el.value);
    else if (f.type === 'number') values[f.id] = el.value.trim() === '' ? NaN : Number(el.value);
    else if (f.type === 'color') values[f.id] = el.value.toLowerCase();
    else values[f.id] = el.value;
  }
  return values;
}

// Keeps each slider and its number box in step.
function linkRanges(fields) {
  for (const f of fields) {
    if (f.type !== 'range') continue;
    const slider = $('f_' + f.id);
    const box = $('f_' + f.id + '_n');
    if (!slider || !box) continue;
    slider.addEventListener('input', () => { box.value = slider.value; });
    box.addEventListener('input', () => {
      if (box.value.trim() !== '' && Number.isFinite(Number(box.value))) slider.value = box.value;
    });
    // On commit the box shows the value the slider accepted (clamped, stepped).
    box.addEventListener('change', () => { box.value = slider.value; });
  }
}

// Runs the form's preview with the values now in the controls.
function runPreview(form) {
  clearTimeout(form.timer);
  form.timer = 0;
  if (form.preview) form.preview(readValues(form.fields));
}

// Takes the live preview off the canvas and redraws (a form whose preview
// shows somewhere else gives its own clearPreview).
function clearPreview(form) {
  clearTimeout(form.timer);
  form.timer = 0;
  if (form.clearPreview) form.clearPreview();
  state.livePreview = null;
  requestRender();
}

// Installs the dialog's own listeners (once per dialog).
function bindDialog(dlg) {
  if (dlg.dataset.formBound) return;
  dlg.dataset.formBound = '1';
  const body = $('fdBody');
  const box = $('fdPreview');
  const onEdit = () => {
    const form = pending.get(dlg);
    if (!form || !form.preview || (!form.live && !box.checked)) return;
    clearTimeout(form.timer);
    form.timer = setTimeout(() => runPreview(form), PREVIEW_WAIT);
  };
  body.addEventListener('input', onEdit);
  body.addEventListener('change', onEdit);
  box.addEventListener('change', () => {
    const form = pending.get(dlg);
    if (!form || !form.preview) return;
    if (box.checked) runPreview(form); else clearPreview(form);
  });
  // OK and Cancel settle the form at once, so whatever the artist does next
  // (a key, a click) already sees the result; the close event only catches
  // the ways of closing that have no event of their own.
  $('fdCancel').addEventListener('click', () => {
    dlg.close('cancel');
    settleForm(dlg, 'cancel');
  });
  dlg.querySelector('form').addEventListener('submit', (e) => {
    e.preventDefault();
    dlg.close('ok');
    settleForm(dlg, 'ok');
  });
  // Escape always counts as Cancel, whatever an earlier use of the dialog chose.
  dlg.addEventListener('cancel', () => { dlg.returnValue = 'cancel'; });
  dlg.addEventListener('close', () => {
    if (dlg.open) return;   // reopened before this event arrived: it belongs to the new form
    settleForm(dlg, dlg.returnValue);
  });
}

// Runs the pending form's ok or cancel once; later calls find nothing pending.
function settleForm(dlg, how) {
  const form = pending.get(dlg);
  pending.delete(dlg);
  if (!form) return;
  clearTimeout(form.timer);
  if (how === 'ok') form.ok && form.ok(readValues(form.fields));
  else form.cancel && form.cancel();
}

// Fills and opens the form dialog. ok(values) runs when it closes with OK,
// cancel() when it closes any other way; preview(values) turns on live
// preview; live makes the preview follow every change with no Preview box
// (a setting that is itself the preview); okLabel replaces "OK";
// clearPreview() (optional) takes back a preview that is not the canvas's
// live preview. Returns the dialog.
export function openForm({ title, fields = [], ok, preview, live = false, okLabel, cancel, clearPreview: unpreview }) {
  const dlg = $('formDialog');
  bindDialog(dlg);
  // A form still open is cancelled before the new one takes the dialog.
  if (dlg.open) {
    const old = pending.get(dlg);
    pending.delete(dlg);
    if (old) {
      clearTimeout(old.timer);
      if (old.cancel) old.cancel();
    }
    dlg.close('cancel');
  }
  const form = { fields, ok, cancel, preview, live: !!preview && live, clearPreview: unpreview, timer: 0 };
  $('fdTitle').textContent = title ?? '';
  $('fdOk').textContent = okLabel || 'OK';
  const body = $('fdBody');
  body.innerHTML = fields.map(fieldHTML).join('');
  linkRanges(fields);
  gselAll(body);
  const box = $('fdPreview');
  $('fdPreviewWrap').classList.toggle('hidden', !preview || form.live);
  dlg.classList.toggle('no-dim', !!preview);
  pending.set(dlg, form);
  dlg.returnValue = 'cancel';
  openDialog(dlg);
  if (preview && (form.live || box.checked)) runPreview(form);
  setTimeout(() => {
    if (!dlg.open || pending.get(dlg) !== form) return;
    const first = [...dlg.querySelectorAll('textarea, input')]
      .find((el) => el.type !== 'range' && el.type !== 'checkbox' && el.type !== 'hidden' && !el.disabled);
    if (first) first.focus();
  }, FOCUS_WAIT);
  return dlg;
}

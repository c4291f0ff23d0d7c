// The life of the open document around the projects folder: save, Save as,
// Download a copy, opening stored projects and picked files, the recent
// list, the one-minute autosave with backups and the before-unload guard.
import { state, settings } from '../state.js';
import { api, postJSON, NOT_JSON } from '../core/api.js';
import { toast } from '../core/toast.js';
import { makeLayer, cv, resetDocument, setSaveState, saveState } from '../core/document.js';
import { serializeBlob, loadDocData, readProjectFile, loadReadProject } from '../core/project.js';
import { enterStudio } from '../core/studio.js';
import { decodeImage } from '../core/canvas.js';
import { slowProgress } from '../core/slow-progress.js';
import { downloadBlob } from './download.js';
import {
  cleanName, saveAsBase, datedName, parseRecent, withRecent, renamedInRecent, withoutRecent, fileBase, isProjectFile,
} from '../core/workflow-rules.js';

export const AUTOSAVE_EVERY = 60000; // ms between autosave ticks
// File extensions for browsers, MIME types for desktop choosers that filter
// by type only.
const PICTURE_TYPES = [
  '.png', '.jpg', '.jpeg', '.webp', '.gif', '.bmp',
  'image/png', 'image/jpeg', 'image/webp', 'image/gif', 'image/bmp',
];
export const OPEN_ACCEPT = ['.brv', 'application/x-ombrel-project', ...PICTURE_TYPES].join(',');
export const PICTURE_ACCEPT = PICTURE_TYPES.join(',');

const $ = (id) => document.getElementById(id);
const q = encodeURIComponent;

// The text of the name field (the document's name when the field is missing).
export function nameFieldText() {
  const field = $('projName');
  return field ? field.value : (state.doc?.name ?? '');
}

// The save-state label after a successful save: "Saved" and the local time, HH:MM.
export function savedLabel(date = new Date()) {
  return 'Saved ' + date.toLocaleTimeString([], { hour: '2-digit', minute: '2-digit' });
}

// The recent-projects list, most recent first.
export function recentFiles() {
  try {
    return parseRecent(localStorage.getItem('ombrel.recent'));
  } catch {
    return [];
  }
}

// Puts a project name first in the recent list (no duplicates, at most 10).
export function addRecentFile(name) {
  writeRecent(withRecent(recentFiles(), name));
}

// Stores the recent list.
function writeRecent(list) {
  try {
    localStorage.setItem('ombrel.recent', JSON.stringify(list));
  } catch {
    // storage can be full or disabled; the list is a convenience
  }
}

// Replaces a renamed project's name in the recent list.
export function renameRecentFile(from, to) {
  writeRecent(renamedInRecent(recentFiles(), from, to));
}

// Drops a project that went to the trash from the recent list.
export function dropRecentFile(name) {
  writeRecent(withoutRecent(recentFiles(), name));
}

// Asks the replace question when the first save of `name` meets a stored
// project of the same name in any letter case; false when the artist said No.
// A stored name that differs only in case is renamed to `name` first, so the
// write replaces it instead of leaving two files on a case-sensitive disk.
async function clearNameClash(name) {
  const list = await api('/api/projects');
  const lower = name.toLowerCase();
  const clash = (list?.projects || []).find((p) => String(p.name).toLowerCase() === lower);
  if (!clash) return true;
  if (!confirm(`A project called “${name}” already exists in your projects folder. Replace it?`)) return false;
  if (clash.name !== name) {
    await postJSON('/api/project/rename', { from: clash.name, to: name });
    renameRecentFile(clash.name, name);
  }
  return true;
}

// Saves the open document into the projects folder. quiet: no "Saved to"
// message; backup: the server keeps a backup copy too. Resolves true when
// the document was written. A change made while the save is in flight keeps
// the document dirty (only what was serialised is stored).
export function saveDoc(quiet = false, backup = false) {
  if (!state.doc || state.saving) return Promise.resolve(false);
  const saving = writeDoc(state.doc, quiet, backup);
  inFlight = saving;
  return saving;
}

// The save in flight (encoding a large painting takes a while); resolves
// at once when there is none.
let inFlight = null;
export function saveSettled() {
  return state.saving && inFlight ? inFlight : Promise.resolve(true);
}

async function writeDoc(doc, quiet, backup) {
  state.saving = true;
  try {
    const name = cleanName(nameFieldText());
    if (doc.savedName !== null && doc.savedName !== name) {
      await postJSON('/api/project/rename', { from: doc.savedName, to: name });
      renameRecentFile(doc.savedName, name);
      // The stored project now has the new name, even if the write below fails.
      doc.savedName = name;
    }
    if (doc.savedName === null && !(await clearNameClash(name))) return false;
    doc.name = name;
    const seq = state.changeSeq;
    const label = saveState();
    const progress = slowProgress('Saving…', setSaveState);
    let file;
    try {
      file = await serializeBlob(undefined, progress.step);
    } finally {
      if (progress.end()) setSaveState(label); // the label as it was until the save ends
    }
    const reply = await api('/api/project?name=' + q(name) + (backup ? '&backup=1' : ''), {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: file,
    });
    doc.savedName = name;
    addRecentFile(name);
    if (state.doc === doc) {
      if (state.changeSeq === seq) {
        state.dirty = false;
        setSaveState(savedLabel());
      } else {
        setSaveState('• unsaved');
      }
    }
    if (!quiet) toast('Saved to ' + (reply?.path ?? name));
    return true;
  } catch (err) {
    toast("Couldn't save: " + (err?.message || err), 5000);
    return false;
  } finally {
    state.saving = false;
  }
}

// Saves under a new name: today's UTC date after the name (replacing a date
// already there), or a name the artist types. The old stored project stays.
export async function saveAs(withDate = false) {
  if (!state.doc || state.saving) return false;
  const base = saveAsBase(nameFieldText());
  let next;
  if (withDate) {
    next = datedName(base);
  } else {
    const answer = prompt('Save as (a new name)', base + ' copy');
    if (answer === null || !answer.trim()) return false;
    next = answer;
  }
  const field = $('projName');
  if (field) field.value = next;
  state.doc.savedName = null;
  return saveDoc();
}

// Offers the project text of the open document as a "{name}.brv" download;
// nothing about the stored project changes.
export async function downloadCopy() {
  if (!state.doc) return;
  const name = cleanName(nameFieldText());
  let file;
  try {
    file = await serializeBlob();
  } catch (err) {
    toast("Couldn't download a copy: " + (err?.message || err), 5000);
    return;
  }
  downloadBlob(new Blob([file], { type: 'application/octet-stream' }), name + '.brv');
  toast(`Downloaded “${name}.brv”`, 3000);
}

// Opens a stored project by name; the screen stays as it was when it fails.
export async function openDoc(name) {
  try {
    const progress = slowProgress('Opening…', (text) => toast(text, 5000));
    let shown = false;
    try {
      const url = '/api/project?name=' + q(name);
      // read in parts (the pictures as bytes) and decoded off the page
      // where a worker can, else read whole here
      const read = await readProjectFile('/api/project/parts?name=' + q(name), { prefix: NOT_JSON, progress: (f) => progress.step(f, 1) });
      if (read) await loadReadProject(read, name, name);
      else await loadDocData(await api(url), name, name, progress.step);
    } finally {
      shown = progress.end();
    }
    if (shown) toast('Opened', 900);
    return true;
  } catch (err) {
    toast("Couldn't open: " + (err?.message || err), 5000);
    return false;
  }
}

// Makes a new document of a picture's own size holding it as one layer named base.
function pictureDocument(img, base) {
  const doc = resetDocument(base, img.naturalWidth, img.naturalHeight, null);
  const layer = makeLayer(base);
  cv(layer).getContext('2d').drawImage(img, 0, 0);
  doc.layers.push(layer);
  doc.active = 0;
  enterStudio();
  state.dirty = true;
  setSaveState('• not saved yet');
}

// Reads a file the artist picked into the step that opens it: a ".brv"
// project as an unsaved document, or a picture as a new document. Throws
// when the file cannot be read; nothing changes until the step runs.
export async function readPickedFile(file) {
  const base = fileBase(file.name);
  if (isProjectFile(file.name)) {
    const read = await readProjectFile(file);
    if (read) return () => loadReadProject(read, base, null);
    const data = JSON.parse(await file.text());
    return () => loadDocData(data, base, null);
  }
  const img = await decodeImage(file);
  return () => pictureDocument(img, base);
}

// Opens the system file chooser with an accept list; resolves with the first
// chosen file. A cancelled chooser leaves the promise unanswered.
export function pickFile(accept) {
  const input = $('fileInput');
  return new Promise((resolve) => {
    input.accept = accept;
    input.value = '';
    input.onchange = () => {
      const file = input.files && input.files[0];
      input.onchange = null;
      if (file) resolve(file);
    };
    input.click();
  });
}

// One autosave tick: a stored, dirty document is saved quietly with a backup
// when autosave is on, no stroke is in progress and no save is in flight.
// Returns the save's promise, or null when the tick did nothing.
export function autosaveTick() {
  const doc = state.doc;
  if (!doc || !state.dirty || !settings.autosave || doc.savedName === null) return null;
  if (state.busyStroke || state.saving) return null;
  return saveDoc(true, true);
}

// Starts the autosave timer (once) and the before-unload guard for a dirty
// document in the studio.
export function startAutosaveAndGuard() {
  setInterval(autosaveTick, AUTOSAVE_EVERY);
  window.addEventListener('beforeunload', (e) => {
    const studio = $('studio');
    if (!state.doc || !state.dirty || !studio || studio.classList.contains('hidden')) return;
    e.preventDefault();
    e.returnValue = '';
  });
}

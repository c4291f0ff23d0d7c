// Start-up steps of the project workflow, each called from boot() in its
// place: the dialogs, autosave and unload guard; the hidden back-to-gallery
// button; the gallery header; the name field.
import { state } from '../state.js';
import { markDirty, saveState, dropLayerPixels } from '../core/document.js';
import { afterNextPaint } from '../core/after-paint.js';
import { on } from '../core/signals.js';
import { initNewDialog, openNewDialog } from './new-canvas.js';
import { initSettings, openSettings } from './settings-dialog.js';
import { initLeaveDialog, confirmLeave } from './leave-dialog.js';
import { loadGallery } from './gallery.js';
import { addRecentFile, pickFile, startAutosaveAndGuard, OPEN_ACCEPT } from '../features/workflow.js';
import { loadFile } from './open-file.js';

const $ = (id) => document.getElementById(id);

// Shows the studio in place of the gallery, with the document's name.
function showStudio() {
  $('gallery')?.classList.add('hidden');
  $('studio')?.classList.remove('hidden');
  const nameField = $('projName');
  if (nameField) nameField.value = state.doc.name;
}

// The document tab's save label follows the save state once the frame being
// drawn is on screen: a first edit changes the label together with the
// stroke it commits, and in some engines laying the tab out again delays that
// frame by a few hundred milliseconds. The label always shows the latest
// state, so a quick "• unsaved" then "Saving…" never shows out of order.
let labelQueued = false;
function showSaveState() {
  if (labelQueued) return;
  labelQueued = true;
  afterNextPaint(() => {
    labelQueued = false;
    const el = $('saveState');
    const text = saveState();
    // Setting even the same text lays the tab out again.
    if (el && el.textContent !== text) el.textContent = text;
  });
}

// Listeners of the New canvas, Settings and Leave dialogs and the folder
// bar; the studio screen and the save-state label of the document tab; the
// recent list behind opened projects; the autosave timer and the
// before-unload guard.
export function initWorkflow() {
  initNewDialog();
  initSettings();
  initLeaveDialog();
  on('studio', showStudio);
  on('save-state', showSaveState);
  on('project-opened', addRecentFile);
  startAutosaveAndGuard();
}

// Leaves the studio for the gallery once the leave question allows it; the document is dropped.
export async function backToGallery() {
  if (!(await confirmLeave())) return false;
  state.doc = null;
  state.dirty = false;
  dropLayerPixels();
  await loadGallery();
  return true;
}

// Adds the hidden #toGalleryBtn that the Gallery button and File ▸ Close click.
export function addToGalleryButton() {
  if ($('toGalleryBtn')) return;
  const b = document.createElement('button');
  b.type = 'button';
  b.id = 'toGalleryBtn';
  b.hidden = true;
  b.addEventListener('click', () => backToGallery());
  document.body.append(b);
  $('homeBtn')?.addEventListener('click', () => b.click());
}

// The gallery header: New canvas, Settings and Open file….
export function bindGalleryHeader() {
  $('newBtn').addEventListener('click', () => openNewDialog());
  $('gSettingsBtn').addEventListener('click', () => openSettings());
  $('gOpenFileBtn').addEventListener('click', async () => loadFile(await pickFile(OPEN_ACCEPT)));
}

// A change of the name field (when the field is left after editing) marks the document changed.
export function bindNameField() {
  $('projName')?.addEventListener('change', () => {
    if (state.doc) markDirty();
  });
}

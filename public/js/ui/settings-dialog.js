// The Settings dialog (projects folder with Browse…, autosave, undo steps)
// and the gallery's folder bar (Change…, Show in Explorer).
import { prefs, settings, hist } from '../state.js';
import { api, postJSON } from '../core/api.js';
import { toast } from '../core/toast.js';
import { openDialog } from './dialogs.js';
import { loadGallery } from './gallery.js';
import { undoSteps } from '../core/workflow-rules.js';
import { stackBytes } from '../core/hist-stack.js';

// "History memory: 12 MB of 1024 MB": what undo holds now against its budget.
export function historyMemoryText(used, budget) {
  const mb = (n) => Math.round(n / 2 ** 20);
  return `History memory: ${mb(used)} MB of ${mb(budget)} MB (the oldest steps go beyond it)`;
}

const PICKER_NOTE = 'A folder picker opened (it may be behind this window)';

const $ = (id) => document.getElementById(id);

// True while the gallery screen shows.
function galleryShowing() {
  const g = $('gallery');
  return !!g && !g.classList.contains('hidden');
}

// Asks the host's folder chooser; resolves with the chosen path, or null
// when it was cancelled or could not be shown (that failure is told).
async function pickFolder() {
  toast(PICKER_NOTE, 4000);
  try {
    const reply = await postJSON('/api/pick-folder', {});
    return reply && reply.path ? reply.path : null;
  } catch (err) {
    toast("Couldn't open the folder picker: " + (err?.message || err), 5000);
    return null;
  }
}

// Makes a folder the projects folder; true when the host took it.
async function useFolder(folder) {
  try {
    await postJSON('/api/settings', { projectsFolder: folder });
    return true;
  } catch (err) {
    toast("Couldn't use that folder: " + (err?.message || err), 5000);
    return false;
  }
}

// Keeps what the Settings dialog says: autosave and the undo limit at once,
// then the projects folder through the host.
async function applySettings() {
  settings.autosave = $('setAutosave').checked;
  prefs.undoMax = undoSteps($('setUndo').value);
  $('setUndo').value = String(prefs.undoMax);
  try {
    localStorage.setItem('ombrel.autosave', settings.autosave ? '1' : '0');
    localStorage.setItem('ombrel.undo', String(prefs.undoMax));
  } catch {
    // storage can be disabled; the settings hold for this session
  }
  if (await useFolder($('setFolder').value.trim())) toast('Settings saved');
  if (galleryShowing()) loadGallery();
}

// Opens the Settings dialog with the host's projects folder; it does not
// open when the settings cannot be read.
export async function openSettings() {
  let reply;
  try {
    reply = await api('/api/settings');
  } catch (err) {
    toast("Couldn't read the settings: " + (err?.message || err), 5000);
    return false;
  }
  const dlg = $('settingsDialog');
  $('setFolder').value = reply?.projectsFolder ?? '';
  $('setAutosave').checked = settings.autosave;
  $('setUndo').value = String(prefs.undoMax);
  $('setUndoMemory').textContent = historyMemoryText(stackBytes(hist), prefs.undoBytes);
  dlg.returnValue = 'cancel';
  openDialog(dlg);
  return true;
}

// Gallery "Change…": picks a folder and makes it the projects folder at once.
export async function changeFolder() {
  const folder = await pickFolder();
  if (!folder) return;
  if (!(await useFolder(folder))) return;
  await loadGallery();
  toast('Projects folder changed');
}

// The folder bar's button says what the desktop calls its file manager,
// when the host names it.
export function nameFolderButton(fileManager) {
  const btn = $('openFolderBtn');
  if (btn && typeof fileManager === 'string' && fileManager) btn.textContent = `Show in ${fileManager}`;
}

// Gallery "Show in Explorer": shows the projects folder in the file manager.
export async function showProjectsFolder(sub) {
  try {
    await postJSON('/api/open-folder', sub ? { sub } : {});
  } catch (err) {
    toast("Couldn't show the folder: " + (err?.message || err), 5000);
  }
}

// Binds the dialog and the folder bar (once, at start-up).
export function initSettings() {
  const dlg = $('settingsDialog');
  $('setUndo').value = String(prefs.undoMax);
  $('setCancel').addEventListener('click', () => dlg.close('cancel'));
  $('setBrowse').addEventListener('click', async () => {
    const folder = await pickFolder();
    if (folder) $('setFolder').value = folder;
  });
  dlg.addEventListener('close', () => {
    if (dlg.returnValue === 'save') applySettings();
  });
  $('changeFolderBtn').addEventListener('click', changeFolder);
  $('openFolderBtn').addEventListener('click', () => showProjectsFolder());
}

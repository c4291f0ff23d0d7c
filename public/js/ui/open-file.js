// Opening a picked file or a recent project from the studio or the gallery:
// each asks the leave question first and reports a failure in a toast.
import { toast } from '../core/toast.js';
import { readPickedFile, openDoc, recentFiles } from '../features/workflow.js';
import { confirmLeave } from './leave-dialog.js';

// Opens a file the artist picked: a ".brv" project as an unsaved document,
// or a picture as a new document. A file that cannot be read is reported
// before the leave question; failures leave the open document as it was.
export async function loadFile(file) {
  if (!file) return false;
  try {
    const open = await readPickedFile(file);
    if (!(await confirmLeave())) return false;
    await open();
    return true;
  } catch (err) {
    toast("Couldn't open that file: " + (err?.message || err), 5000);
    return false;
  }
}

// File ▸ Open recent: asks to leave the open document, then opens the project.
export async function openRecent(name) {
  if (!(await confirmLeave())) return false;
  return openDoc(name);
}

// The entries of the Open recent submenu, most recent first.
export function recentMenuEntries() {
  const names = recentFiles();
  if (!names.length) return [{ label: '(nothing yet)', disabled: true }];
  return names.map((name) => ({ label: name, action: () => openRecent(name) }));
}

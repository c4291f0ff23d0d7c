// The File menu: new, open, save, export, settings and leaving the document.
import { state, hooks } from '../../state.js';
import { confirmLeave } from '../leave-dialog.js';
import { openNewDialog } from '../new-canvas.js';
import { openSettings, showProjectsFolder } from '../settings-dialog.js';
import { backToGallery } from '../workflow-start.js';
import {
  saveDoc, saveAs, downloadCopy, loadFile, pickFile, recentMenuEntries, OPEN_ACCEPT,
} from '../../features/workflow.js';
import { shortcutsDialog } from '../help-dialogs.js';

const PICTURE_ACCEPT = '.png,.jpg,.jpeg,.webp,.gif,.bmp';

// Asks the leave question, then shows the New canvas dialog.
async function newCanvas() {
  if (await confirmLeave()) openNewDialog();
}

// The File menu's entries as things stand now.
export function fileMenu() {
  const noDoc = !state.doc;
  return [
    { label: 'New…', key: 'Ctrl+N', action: newCanvas },
    { label: 'New from clipboard', disabled: true },
    { label: 'New from a size preset…', action: newCanvas },
    '-',
    { label: 'Open…', key: 'Ctrl+O', action: async () => loadFile(await pickFile(OPEN_ACCEPT)) },
    { label: 'Open recent', sub: recentMenuEntries },
    { label: 'Open projects folder', action: () => showProjectsFolder() },
    {
      label: 'Open as a new layer…',
      disabled: noDoc || !hooks.importLayer,
      action: async () => loadFile(await pickFile(PICTURE_ACCEPT), true),
    },
    { label: 'Open the backup folder', action: () => showProjectsFolder('Backups') },
    '-',
    { label: 'Save', key: 'Ctrl+S', disabled: noDoc, action: () => saveDoc() },
    { label: 'Save as…', key: 'Ctrl+Shift+S', disabled: noDoc, action: () => saveAs() },
    { label: "Save as (with today's date)", disabled: noDoc, action: () => saveAs(true) },
    { label: 'Download a copy (.brv)', disabled: noDoc, action: downloadCopy },
    '-',
    { label: 'Export', disabled: true, sub: ['PNG…', 'JPEG…', 'WebP…', 'GIF…'].map((label) => ({ label, disabled: true })) },
    { label: 'Export animation (GIF)…', disabled: true },
    { label: 'Time-lapse', disabled: true, sub: ['Start recording', 'Export time-lapse GIF (0 frames)', 'Throw away the recording'].map((label) => ({ label, disabled: true })) },
    { label: 'Export each layer as PNG', disabled: true },
    '-',
    { label: 'Print…', key: 'Ctrl+P', disabled: true },
    '-',
    { label: 'Settings…', key: 'Ctrl+K', action: openSettings },
    { label: 'Pen pressure…', disabled: true },
    { label: 'Keyboard shortcuts…', action: shortcutsDialog },
    '-',
    { label: 'Close (back to the gallery)', action: backToGallery },
  ];
}

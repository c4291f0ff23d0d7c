// The File menu: new, open, save, export, settings and leaving the document.
import { state, timelapse } from '../../state.js';
import { confirmLeave } from '../leave-dialog.js';
import { openNewDialog } from '../new-canvas.js';
import { openSettings, showProjectsFolder } from '../settings-dialog.js';
import { backToGallery } from '../workflow-start.js';
import { saveDoc, saveAs, downloadCopy, pickFile, OPEN_ACCEPT, PICTURE_ACCEPT } from '../../features/workflow.js';
import { newFromClipboard, openAsLayer } from '../clipboard.js';
import { loadFile, recentMenuEntries } from '../open-file.js';
import { openExport } from '../export-dialog.js';
import { exportLayers, printArt } from '../../features/export-image.js';
import { pressureDialog } from '../pressure-dialog.js';
import { toggleTimelapse, exportTimelapse, throwAwayTimelapse } from '../../features/timelapse.js';


// Asks the leave question, then shows the New canvas dialog.
async function newCanvas() {
  if (await confirmLeave()) openNewDialog();
}

// The File ▸ Time-lapse submenu as the recording stands.
function timelapseEntries() {
  const n = timelapse.frames.length;
  return [
    { label: timelapse.on ? 'Pause recording' : 'Start recording', action: toggleTimelapse },
    { label: `Export time-lapse GIF (${n} frames)`, disabled: n < 2, action: exportTimelapse },
    { label: 'Throw away the recording', disabled: n === 0, action: throwAwayTimelapse },
  ];
}

// The File menu's entries as things stand now; showShortcuts opens Keyboard shortcuts….
export function fileMenu(showShortcuts) {
  const noDoc = !state.doc;
  return [
    { label: 'New…', key: 'Ctrl+N', action: newCanvas },
    { label: 'New from clipboard', action: newFromClipboard },
    { label: 'New from a size preset…', action: newCanvas },
    '-',
    { label: 'Open…', key: 'Ctrl+O', action: async () => loadFile(await pickFile(OPEN_ACCEPT)) },
    { label: 'Open recent', sub: recentMenuEntries },
    { label: 'Open projects folder', action: () => showProjectsFolder() },
    { label: 'Open as a new layer…', disabled: noDoc, action: async () => openAsLayer(await pickFile(PICTURE_ACCEPT)) },
    { label: 'Open the backup folder', action: () => showProjectsFolder('Backups') },
    '-',
    { label: 'Save', key: 'Ctrl+S', disabled: noDoc, action: () => saveDoc() },
    { label: 'Save as…', key: 'Ctrl+Shift+S', disabled: noDoc, action: () => saveAs() },
    { label: "Save as (with today's date)", disabled: noDoc, action: () => saveAs(true) },
    { label: 'Download a copy (.brv)', disabled: noDoc, action: downloadCopy },
    '-',
    {
      label: 'Export',
      disabled: noDoc,
      sub: [['PNG…', 'png'], ['JPEG…', 'jpg'], ['WebP…', 'webp'], ['GIF…', 'gif']]
        .map(([label, format]) => ({ label, action: () => openExport(format) })),
    },
    { label: 'Export animation (GIF)…', disabled: noDoc, action: () => openExport('agif') },
    { label: 'Time-lapse', disabled: noDoc, sub: timelapseEntries },
    { label: 'Export each layer as PNG', disabled: noDoc, action: exportLayers },
    '-',
    { label: 'Print…', key: 'Ctrl+P', disabled: noDoc, action: printArt },
    '-',
    { label: 'Settings…', key: 'Ctrl+K', action: openSettings },
    { label: 'Pen pressure…', action: pressureDialog },
    { label: 'Keyboard shortcuts…', action: showShortcuts },
    '-',
    { label: 'Close (back to the gallery)', key: 'Ctrl+W', action: backToGallery },
  ];
}

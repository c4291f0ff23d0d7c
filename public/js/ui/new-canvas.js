// The New canvas dialog: name, size presets, width and height, background.
import { newDoc } from '../core/project.js';
import { openDialog } from './dialogs.js';
import { setTool } from './tools-panel.js';
import { canvasSide } from '../core/workflow-rules.js';

// Canvas size presets, in the order the dialog shows them.
export const PRESETS = [
  { name: 'Screen', w: 1920, h: 1080 },
  { name: 'Square', w: 2048, h: 2048 },
  { name: '4:3', w: 2048, h: 1536 },
  { name: 'A4 print', w: 2480, h: 3508 },
  { name: 'Phone', w: 1080, h: 2340 },
  { name: 'Comic page', w: 1988, h: 3056 },
  { name: 'Icon', w: 1024, h: 1024 },
  { name: 'Pixel art', w: 64, h: 64 },
];

// Both sides at most this many pixels select the Dot pen.
const PIXEL_ART_MAX = 128;

const $ = (id) => document.getElementById(id);

// Fills the presets row; a click writes its size into Width and Height.
function fillPresets() {
  const row = $('presets');
  row.replaceChildren(...PRESETS.map((p) => {
    const b = document.createElement('button');
    b.type = 'button';
    b.className = 'btn small preset';
    const size = document.createElement('span');
    size.className = 'muted';
    size.textContent = ` ${p.w}×${p.h}`;
    b.append(p.name, size);
    b.addEventListener('click', () => {
      $('newW').value = String(p.w);
      $('newH').value = String(p.h);
    });
    return b;
  }));
}

// Makes the document the dialog describes and enters the studio.
function createFromDialog() {
  const w = canvasSide($('newW').value);
  const h = canvasSide($('newH').value);
  const name = $('newName').value.trim() || 'Untitled artwork';
  newDoc(name, w, h, $('newBg').value);
  if (w <= PIXEL_ART_MAX && h <= PIXEL_ART_MAX) {
    setTool('dot');
  }
}

// Binds the dialog's buttons (once, at start-up): Cancel closes, Create makes the document.
export function initNewDialog() {
  const dlg = $('newDialog');
  $('newCancel').addEventListener('click', () => dlg.close('cancel'));
  dlg.addEventListener('close', () => {
    if (dlg.returnValue === 'create') createFromDialog();
  });
}

// Opens the New canvas dialog; the fields keep what they held the last time.
export function openNewDialog() {
  const dlg = $('newDialog');
  fillPresets();
  dlg.returnValue = 'cancel';
  openDialog(dlg);
  setTimeout(() => { if (dlg.open) $('newName').focus(); }, 30);
}

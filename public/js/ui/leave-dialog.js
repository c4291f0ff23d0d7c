// The question that guards unsaved work before the open document is left:
// the Leave dialog with a thumbnail, Save / Don't save / Cancel.
import { state } from '../state.js';
import { newCanvas } from '../core/canvas.js';
import { flatten } from '../core/render.js';
import { openDialog } from './dialogs.js';
import { saveDoc, saveSettled } from '../features/workflow.js';
import { commitTransform } from '../paint/transform.js';
import { leaveThumbSize } from '../core/workflow-rules.js';

const FOCUS_WAIT = 30; // ms after opening before the focus moves into the dialog

const $ = (id) => document.getElementById(id);

// The composited picture scaled to fit 240 x 180, as a PNG data URL.
function thumbURL() {
  const doc = state.doc;
  const size = leaveThumbSize(doc.width, doc.height);
  const c = newCanvas(size.w, size.h);
  const ctx = c.getContext('2d');
  ctx.imageSmoothingQuality = 'high';
  ctx.drawImage(flatten(), 0, 0, size.w, size.h);
  return c.toDataURL('image/png');
}

// Waits for the dialog to close; resolves with its return value.
function closed(dlg) {
  return new Promise((resolve) => dlg.addEventListener('close', () => resolve(dlg.returnValue), { once: true }));
}

// Binds the dialog's own keys and buttons (once, at start-up): Enter in the
// name field saves; Cancel and Don't save close with their value.
export function initLeaveDialog() {
  const dlg = $('leaveDialog');
  $('leaveName').addEventListener('keydown', (e) => {
    if (e.key !== 'Enter' || e.isComposing) return;
    e.preventDefault();
    dlg.close('save');
  });
  $('leaveCancel').addEventListener('click', () => dlg.close('cancel'));
  $('leaveDiscard').addEventListener('click', () => dlg.close('discard'));
}

// Resolves true when it is all right to leave the open document: at once
// when there is none or it has no unsaved changes; otherwise after the
// artist chose Don't save, or Save and the document is stored afterwards.
export async function confirmLeave() {
  commitTransform(); // a free transform in progress belongs to the work being left
  const doc = state.doc;
  if (!doc || !state.dirty) return true;
  const dlg = $('leaveDialog');
  if (dlg.open) return false; // another leave question is already waiting for an answer
  const stored = doc.savedName !== null;
  const typed = ($('projName')?.value ?? doc.name).trim() || 'Untitled';
  $('leaveThumb').src = thumbURL();
  $('leaveMsg').textContent = stored
    ? `“${doc.savedName}” has changes that aren't saved yet.`
    : 'This artwork has never been saved.';
  $('leaveNameRow').hidden = stored;
  $('leaveName').value = typed;
  dlg.returnValue = 'cancel';
  openDialog(dlg);
  setTimeout(() => {
    if (!dlg.open) return;
    if (stored) $('leaveSave').focus();
    else $('leaveName').focus();
  }, FOCUS_WAIT);
  const answer = await closed(dlg);
  if (answer === 'discard') return true;
  if (answer !== 'save') return false;
  if (!stored) {
    const field = $('projName');
    if (field) field.value = $('leaveName').value.trim() || typed;
  }
  // A save that was already running (Ctrl+S just before the close) may
  // store everything; otherwise save again.
  await saveSettled();
  if (!state.dirty) return true;
  await saveDoc(true);
  return !state.dirty;
}

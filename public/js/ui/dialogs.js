// Dialog frames: modal windows (class "win") that can be dragged by their
// title bar and open centred again after they close.

// Title-bar drags in progress, by pointer id: the dialog and the grab offset.
const drags = new Map();

// Keeps at least a strip of a dragged dialog's title bar inside the window (screen pixels).
function clampPlace(dlg, left, top) {
  const w = dlg.offsetWidth;
  const keep = 60;
  return [
    Math.min(Math.max(left, keep - w), window.innerWidth - keep),
    Math.min(Math.max(top, 0), window.innerHeight - 30),
  ];
}

// Puts the dialog at a fixed window place (screen pixels) instead of centring it.
function placeAt(dlg, left, top) {
  const s = dlg.style;
  s.margin = '0';
  s.right = 'auto';
  s.bottom = 'auto';
  s.left = left + 'px';
  s.top = top + 'px';
}

// Returns a dragged dialog to its centred place for the next opening.
export function recentre(dlg) {
  for (const p of ['margin', 'left', 'top', 'right', 'bottom']) dlg.style.removeProperty(p);
}

// Starts a title-bar drag: the dialog takes its current screen place and then follows the pointer.
function onPointerDown(e) {
  if (e.button !== 0) return;
  const bar = e.target.closest && e.target.closest('.win-title');
  const dlg = bar && bar.closest('dialog.win');
  if (!dlg || !dlg.open) return;
  const r = dlg.getBoundingClientRect();
  placeAt(dlg, r.left, r.top);
  drags.set(e.pointerId, { dlg, dx: e.clientX - r.left, dy: e.clientY - r.top });
  try { bar.setPointerCapture(e.pointerId); } catch { /* a synthetic pointer cannot be captured */ }
  e.preventDefault();
}

// Moves the dialog with the pointer, keeping the grab offset.
function onPointerMove(e) {
  const d = drags.get(e.pointerId);
  if (!d) return;
  const [left, top] = clampPlace(d.dlg, e.clientX - d.dx, e.clientY - d.dy);
  placeAt(d.dlg, left, top);
}

// Ends a title-bar drag.
function onPointerUp(e) {
  drags.delete(e.pointerId);
}

// Installs dragging and re-centring for every dialog of the page, present or added later.
export function initDialogs(doc = document) {
  doc.addEventListener('pointerdown', onPointerDown);
  doc.addEventListener('pointermove', onPointerMove);
  doc.addEventListener('pointerup', onPointerUp);
  doc.addEventListener('pointercancel', onPointerUp);
  // "close" does not bubble, so it is caught on its way down.
  doc.addEventListener('close', (e) => {
    if (e.target instanceof HTMLDialogElement && e.target.classList.contains('win')) {
      for (const [id, d] of drags) if (d.dlg === e.target) drags.delete(id);
      recentre(e.target);
    }
  }, true);
}

// Opens a dialog modally, centred.
export function openDialog(dlg) {
  recentre(dlg);
  if (!dlg.open) dlg.showModal();
  return dlg;
}

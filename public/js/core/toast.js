// The one-line message strip at the bottom of the window.

// Whether a modal dialog is open, which covers everything outside the top layer.
function modalOpen() {
  try {
    return !!document.querySelector('dialog:modal');
  } catch {
    return !!document.querySelector('dialog[open]'); // an engine without :modal
  }
}

// Puts the strip into the top layer again so it shows above an open modal
// dialog, and only then: entering the top layer repaints the whole window in
// some engines, which under a large painting held the page for up to a second.
function raise(el) {
  if (typeof el.showPopover !== 'function') return;
  try {
    if (el.matches(':popover-open')) el.hidePopover();
    if (!modalOpen()) {
      el.removeAttribute('popover');
      return;
    }
    el.setAttribute('popover', 'manual');
    el.showPopover();
  } catch {
    // An engine without popovers keeps the strip where it is, under dialogs.
  }
}

// Shows msg for ms milliseconds (2600 unless given); a new message replaces
// the one showing and restarts the time. Failures are usually given 5000.
export function toast(msg, ms = 2600) {
  const el = document.getElementById('toast');
  if (!el) return;
  const wasShowing = el.classList.contains('show');
  el.textContent = String(msg);
  raise(el);
  if (!wasShowing) {
    el.classList.remove('show');
    void el.offsetWidth; // start the fade-in from the hidden state
  }
  el.classList.add('show');
  // The pending hide lives on the element itself, so there is no module state.
  clearTimeout(Number(el.dataset.timer));
  el.dataset.timer = String(setTimeout(() => el.classList.remove('show'), ms));
}

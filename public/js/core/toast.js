// The one-line message strip at the bottom of the window.

// Shows msg for ms milliseconds (2600 unless given); a new message replaces
// the one showing and restarts the time. Failures are usually given 5000.
export function toast(msg, ms = 2600) {
  const el = document.getElementById('toast');
  if (!el) return;
  el.textContent = String(msg);
  el.classList.add('show');
  // The pending hide lives on the element itself, so there is no module state.
  clearTimeout(Number(el.dataset.timer));
  el.dataset.timer = String(setTimeout(() => el.classList.remove('show'), ms));
}

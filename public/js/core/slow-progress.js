// Progress shown only for work that takes long: nothing is said during the
// first half second, then `show(text)` gets "{label} {n} %" at each step.
// The clock and timer are passed in so tests need no real waiting.
export const SHOW_AFTER_MS = 500;

export function slowProgress(label, show, { now = () => performance.now(), delay = SHOW_AFTER_MS } = {}) {
  const start = now();
  let frac = 0;
  let shown = false;
  let over = false;
  const say = () => { shown = true; show(`${label} ${Math.floor(frac * 100)} %`); };
  const timer = setTimeout(() => { if (!over) say(); }, delay);
  return {
    // done / total of the work is finished
    step(done, total) {
      frac = total > 0 ? Math.min(1, done / total) : 1;
      if (!over && (shown || now() - start >= delay)) say();
    },
    // the work ended; true when progress was shown
    end() {
      over = true;
      clearTimeout(timer);
      return shown;
    },
  };
}

// Long work in slices behind a modal message: the page keeps drawing and
// stays responsive while the work runs a few milliseconds at a time, the
// modal dialog keeps the artist from changing what the work reads, and its
// Cancel stops the work with nothing changed. The dialog only becomes
// visible when the work lasts (see #workDialog in the style sheet).
import { openDialog } from './dialogs.js';

// Work done between two looks at the event queue.
const SLICE_MS = 30;

const $ = (id) => document.getElementById(id);

// The job now running: {cancelled}.
let job = null;

function bind(dlg) {
  if (dlg.dataset.workBound) return;
  dlg.dataset.workBound = '1';
  const stop = (e) => {
    e.preventDefault();
    if (job) job.cancelled = true;
  };
  $('wdCancel').addEventListener('click', stop);
  dlg.addEventListener('cancel', stop); // Escape
}

// Runs the generator `steps` (it yields the share done, 0..1) in slices with
// the dialog titled `title` saying `text`. Resolves to its return value, or
// to null when the artist cancelled; rejects with the work's error.
export function runInSlices(title, text, steps) {
  const dlg = $('workDialog');
  if (!dlg || job) return Promise.reject(new Error('other work is running'));
  bind(dlg);
  $('wdTitle').textContent = title;
  $('wdText').textContent = text;
  const bar = $('wdBar');
  bar.value = 0;
  const mine = { cancelled: false };
  job = mine;
  openDialog(dlg);
  const end = () => {
    job = null;
    dlg.close();
  };
  return new Promise((resolve, reject) => {
    const slice = () => {
      if (mine.cancelled) {
        steps.return();
        end();
        resolve(null);
        return;
      }
      const t0 = performance.now();
      try {
        for (;;) {
          const r = steps.next();
          if (r.done) {
            end();
            resolve(r.value);
            return;
          }
          if (typeof r.value === 'number') bar.value = r.value;
          if (performance.now() - t0 > SLICE_MS) break;
        }
      } catch (err) {
        end();
        reject(err);
        return;
      }
      setTimeout(slice, 0);
    };
    setTimeout(slice, 0);
  });
}

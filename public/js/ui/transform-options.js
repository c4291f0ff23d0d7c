// The tool options bar while the Transform tool is chosen: the read-out of
// the box, the flips, a quarter turn, Smooth, Cancel and Apply.
import { state } from '../state.js';
import { escapeHTML } from '../core/colour.js';
import { readout } from '../paint/transform-geometry.js';
import { flipTf, turnTf, setTfSmooth, cancelTransform, commitTransform } from '../paint/transform.js';

// The bar's markup as the transform stands.
export function transformOptionsHTML() {
  const t = state.tf;
  if (!t) return '<span class="muted">Nothing to transform</span>';
  return `<span class="muted" id="tfReadout">${escapeHTML(readout(t))}</span>`
    + '<button type="button" class="btn small" data-tf="flipX">Flip ⇋</button>'
    + '<button type="button" class="btn small" data-tf="flipY">Flip ⇵</button>'
    + '<button type="button" class="btn small" data-tf="turn">Rotate 90°</button>'
    + `<label class="tb-opt"><input type="checkbox" id="tfSmooth"${t.smooth ? ' checked' : ''}> Smooth</label>`
    + '<button type="button" class="btn small" data-tf="cancel">Cancel</button>'
    + '<button type="button" class="btn small" data-tf="apply">Apply (Enter)</button>';
}

// Binds the bar's controls; `done` chooses the tool to go back to after Cancel or Apply.
export function bindTransformOptions(area, done) {
  const runs = {
    flipX: () => flipTf('x'),
    flipY: () => flipTf('y'),
    turn: turnTf,
    cancel: () => { cancelTransform(); done(); },
    apply: () => { commitTransform(); done(); },
  };
  for (const b of area.querySelectorAll('button[data-tf]')) b.addEventListener('click', runs[b.dataset.tf]);
  const smooth = area.querySelector('#tfSmooth');
  if (smooth) smooth.addEventListener('change', () => setTfSmooth(smooth.checked));
}

// Brings the read-out up to date during a drag without rebuilding the bar;
// false when the bar has to be rebuilt (the transform started or ended).
export function refreshReadout() {
  const el = globalThis.document.getElementById('tfReadout');
  if (!el || !state.tf) return false;
  el.textContent = readout(state.tf);
  return true;
}

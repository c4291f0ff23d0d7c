// The pen pressure dialog: the curve exponent with a drawing of the curve;
// OK makes the pointer input use it at once and stores it.
import { prefs } from '../state.js';
import { toast } from '../core/toast.js';
import { clampGamma, curvePoints, GAMMA_MIN, GAMMA_MAX, GAMMA_KEY } from '../paint/pressure.js';
import { openForm } from './form-dialog.js';

const HINT = 'Lower = light touches already give thick lines (soft). Higher = you need to press harder (firm). 0.85 is the default.';
const CURVE_COLOUR = '#f2780f';

// Draws the curve of exponent g on the dialog's canvas.
function drawCurve(g) {
  const c = globalThis.document.getElementById('pressureCurve');
  if (!c) return;
  const ctx = c.getContext('2d');
  ctx.clearRect(0, 0, c.width, c.height);
  ctx.beginPath();
  for (const [i, [x, y]] of curvePoints(clampGamma(g)).entries()) {
    if (i) ctx.lineTo(x, y); else ctx.moveTo(x, y);
  }
  ctx.strokeStyle = CURVE_COLOUR;
  ctx.lineWidth = 3;
  ctx.stroke();
}

// File ▸ and Brush ▸ "Pen pressure…".
export function pressureDialog() {
  openForm({
    title: 'Pen pressure',
    fields: [
      { id: 'g', type: 'range', label: 'Pressure curve', min: GAMMA_MIN, max: GAMMA_MAX, step: 0.05, value: prefs.pressureGamma },
      { id: 'curve', type: 'html', html: `<p class="form-hint">${HINT}</p><canvas id="pressureCurve" class="pressure-curve" width="300" height="150"></canvas>` },
    ],
    live: true,
    preview: (v) => drawCurve(v.g),
    ok: (v) => {
      prefs.pressureGamma = clampGamma(v.g);
      try {
        globalThis.localStorage.setItem(GAMMA_KEY, String(prefs.pressureGamma));
        toast('Pen pressure saved');
      } catch {
        // storage refused: the curve still holds for this run
        toast("Pen pressure set, but couldn't keep it for next time", 5000);
      }
    },
  });
}

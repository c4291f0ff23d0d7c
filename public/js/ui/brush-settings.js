// The brush settings dialog: the current preset's fields with a live sample
// stroke; OK writes the edited copy into the preset and stores the list.
import { paint } from '../state.js';
import { Stroke, noMirror, saveBrushes } from '../paint/brush-engine.js';
import { emit } from '../core/signals.js';
import { openForm } from './form-dialog.js';
import { brushFields, brushFromForm, samplePoints, sampleSize } from './brush-form.js';

const SAMPLE_W = 560;
const SAMPLE_H = 120;
const SAMPLE_COLOUR = '#111111';

// Paints the sample stroke of preset b edited by values v.
function drawSample(b, v) {
  const c = globalThis.document.getElementById('brushSample');
  if (!c) return;
  const ctx = c.getContext('2d');
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalAlpha = 1;
  ctx.globalCompositeOperation = 'source-over';
  ctx.clearRect(0, 0, c.width, c.height);
  try {
    const stroke = new Stroke(ctx, brushFromForm(b, v), SAMPLE_COLOUR, sampleSize(b), { aa: true, mirror: noMirror, rand: Math.random });
    for (const p of samplePoints()) stroke.add(p);
  } catch (err) {
    console.error('brush sample failed', err);
  }
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalAlpha = 1;
  ctx.globalCompositeOperation = 'source-over';
}

// Opens the settings of the current preset.
export function openBrushSettings() {
  const b = paint.brush;
  if (!b) return;
  openForm({
    title: `Brush settings: ${b.name}`,
    fields: [
      ...brushFields(b),
      { id: 'sample', type: 'html', html: `<canvas id="brushSample" class="brush-sample" width="${SAMPLE_W}" height="${SAMPLE_H}"></canvas>` },
    ],
    live: true,
    preview: (v) => drawSample(b, v),
    ok: (v) => {
      Object.assign(b, brushFromForm(b, v));
      saveBrushes();
      emit('brush');
    },
  });
}

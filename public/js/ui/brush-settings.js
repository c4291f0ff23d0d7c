// The brush settings dialog: the current preset's fields with a live sample
// stroke; OK writes the edited copy into the preset and stores the list.
import { paint } from '../state.js';
import { drawSampleStroke, saveBrushes } from '../paint/brush-engine.js';
import { emit } from '../core/signals.js';
import { openForm } from './form-dialog.js';
import { brushFields, brushFromForm, samplePoints, sampleSize } from './brush-form.js';

const SAMPLE_W = 560;
const SAMPLE_H = 120;

// Paints the sample stroke of preset b edited by values v.
function drawSample(b, v) {
  const c = globalThis.document.getElementById('brushSample');
  if (c) drawSampleStroke(c, brushFromForm(b, v), sampleSize(b), samplePoints(), true);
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

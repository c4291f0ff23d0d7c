// The Text dialog: asks for the text and its look where the Text tool was
// pressed, shows it on the layer that was active meanwhile, and adds it.
import { state } from '../state.js';
import { on } from '../core/signals.js';
import { active } from '../core/document.js';
import { requestRender } from '../core/render.js';
import { toast } from '../core/toast.js';
import { textPrefs, keepTextPrefs, textCanvas, addText } from '../features/text.js';
import { FONTS, SIZE_MIN, SIZE_MAX } from '../features/text-layout.js';
import { openForm } from './form-dialog.js';

function dropPreview() {
  state.livePreview = null;
  requestRender();
}

// The dialog's fields, each starting at the remembered choice.
function textFields() {
  const v = textPrefs;
  return [
    { id: 'text', type: 'textarea', label: 'Text', value: v.text },
    { id: 'font', type: 'select', label: 'Font', value: v.font, options: [...FONTS] },
    { id: 'size', type: 'range', label: 'Size (px)', value: v.size, min: SIZE_MIN, max: SIZE_MAX, step: 1 },
    { id: 'bold', type: 'check', label: 'Bold', value: v.bold },
    { id: 'italic', type: 'check', label: 'Italic', value: v.italic },
    { id: 'vertical', type: 'check', label: 'Vertical (top to bottom)', value: v.vertical },
    { id: 'aa', type: 'check', label: 'Smooth edges', value: v.aa },
  ];
}

// Opens the Text dialog for text placed at document point p.
export function openTextDialog(p) {
  const doc = state.doc;
  const target = active();
  if (!doc || !target) return;
  openForm({
    title: 'Text',
    okLabel: 'Add text',
    fields: textFields(),
    // The text is drawn over the target layer, so it shows in that layer's
    // place in the stack, with its opacity and blend mode.
    preview: (values) => {
      if (state.doc !== doc) return;
      let raster;
      try {
        raster = textCanvas(values, p);
      } catch (err) {
        toast(`Couldn't preview the text: ${err.message || err}`, 5000);
        return;
      }
      state.livePreview = {
        id: target.id,
        draw: (ctx) => {
          ctx.globalCompositeOperation = 'source-over';
          ctx.drawImage(raster, 0, 0);
        },
      };
      requestRender();
    },
    ok: (values) => {
      dropPreview();
      // A canvas opened meanwhile (a file handed over by the desktop) is not
      // where the text was placed; the text is kept for the next click.
      if (state.doc !== doc) {
        keepTextPrefs(values);
        toast("Couldn't add the text: another canvas was opened meanwhile", 5000);
        return;
      }
      try {
        addText(values, p);
      } catch (err) {
        toast(`Couldn't add the text: ${err.message || err}`, 5000);
      }
    },
    cancel: dropPreview,
  });
}

// The Text tool's presses open the dialog.
export function bindTextTool() {
  on('place-text', openTextDialog);
}

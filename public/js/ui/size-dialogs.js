// The Image size, Canvas size and Canvas expansion forms of the Edit menu.
import { state } from '../state.js';
import { openForm } from './form-dialog.js';
import { applyImageSize, applyCanvasSize, applyCanvasExpansion } from '../features/doc-size.js';
import { ANCHORS, SIDE_MIN, SIDE_MAX, MARGIN_MAX } from '../features/size-rules.js';

// The width and height fields at the document's size.
function sideFields(doc) {
  return [
    { id: 'w', type: 'number', label: 'Width (px)', value: doc.width, min: SIDE_MIN, max: SIDE_MAX },
    { id: 'h', type: 'number', label: 'Height (px)', value: doc.height, min: SIDE_MIN, max: SIDE_MAX },
  ];
}

// Edit ▸ Image size…: stretches the artwork.
export function imageSizeDialog() {
  const doc = state.doc;
  if (!doc) return;
  openForm({
    title: 'Image Size (stretch the artwork)',
    fields: [
      ...sideFields(doc),
      { id: 'keep', type: 'check', label: 'Keep the shape (use width)', value: true },
      { id: 'mode', type: 'select', label: 'Quality', value: 'smooth', options: [['smooth', 'Smooth (drawings, photos)'], ['pixel', 'Sharp pixels (pixel art)']] },
    ],
    ok: applyImageSize,
  });
}

// Edit ▸ Canvas size…: crops or adds space around an anchor.
export function canvasSizeDialog() {
  const doc = state.doc;
  if (!doc) return;
  openForm({
    title: 'Canvas Size (crop or add space)',
    fields: [
      ...sideFields(doc),
      { id: 'anchor', type: 'select', label: 'Keep the art at', value: 'c', options: ANCHORS.map(([v, label]) => [v, label]) },
    ],
    ok: applyCanvasSize,
  });
}

// Edit ▸ Canvas expansion…: margins on each side.
export function canvasExpandDialog() {
  if (!state.doc) return;
  const margin = (id, label) => ({ id, type: 'number', label, value: 0, min: 0, max: MARGIN_MAX });
  openForm({
    title: 'Canvas Expansion (add space around the edges)',
    fields: [margin('top', 'Top (px)'), margin('bottom', 'Bottom (px)'), margin('left', 'Left (px)'), margin('right', 'Right (px)')],
    ok: applyCanvasExpansion,
  });
}

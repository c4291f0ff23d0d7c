// The Edit and Layer menus.
import { state, hist } from '../../state.js';
import { transformActive, undoOrDiscard, redoUnlessTransforming, commitTransform } from '../../paint/transform.js';
import { active } from '../../core/document.js';
import {
  addLayer, duplicateLayer, mergeDown, deleteLayer, clearLayer, moveLayer, setLayerProps, setClip,
} from '../../features/layer-ops.js';
import { transformLayer } from '../../features/transform-layer.js';
import { needEditable } from '../../paint/tools/editable.js';
import { openLayerProps } from '../layer-panel.js';
import { setTool } from '../tools-panel.js';
import { pasteClip } from '../clipboard.js';
import { copySel, cutSel } from '../../features/picture-layer.js';
import { cropToSel, rotateCanvas, flipCanvas } from '../../features/doc-size.js';
import { layerFromSel, mergeVisible, fillLayer, clearOutside, alignLayer } from '../../features/layer-commands.js';
import { imageSizeDialog, canvasSizeDialog, canvasExpandDialog } from '../size-dialogs.js';

// The Edit menu's entries.
export function editMenu() {
  const noDoc = !state.doc;
  return [
    { label: 'Undo', key: 'Ctrl+Z', disabled: !(hist.undo.length > 0 || transformActive()), action: undoOrDiscard },
    { label: 'Redo', key: 'Ctrl+Y', disabled: !(hist.redo.length > 0) || transformActive(), action: redoUnlessTransforming },
    '-',
    { label: 'Cut', key: 'Ctrl+X', disabled: noDoc, action: cutSel },
    { label: 'Copy (layer)', key: 'Ctrl+C', disabled: noDoc, action: () => copySel(false) },
    { label: 'Copy (all layers)', key: 'Ctrl+Shift+C', disabled: noDoc, action: () => copySel(true) },
    { label: 'Paste', key: 'Ctrl+V', disabled: noDoc, action: pasteClip },
    '-',
    { label: 'Free transform', key: 'Ctrl+T', disabled: noDoc, action: () => setTool('operation', true) },
    { label: 'Crop to selection', disabled: !state.sel, action: cropToSel },
    { label: 'Rotate canvas left', disabled: noDoc, action: () => rotateCanvas(-1) },
    { label: 'Rotate canvas right', disabled: noDoc, action: () => rotateCanvas(1) },
    { label: 'Flip canvas horizontally', disabled: noDoc, action: () => flipCanvas(true) },
    { label: 'Flip canvas vertically', disabled: noDoc, action: () => flipCanvas(false) },
    '-',
    { label: 'Image size…', key: 'Ctrl+Alt+I', disabled: noDoc, action: imageSizeDialog },
    { label: 'Canvas size…', key: 'Ctrl+Alt+C', disabled: noDoc, action: canvasSizeDialog },
    { label: 'Canvas expansion…', disabled: noDoc, action: canvasExpandDialog },
  ];
}

// Turns or flips the active layer about the canvas centre as one recorded
// change; refused with the usual message on a locked or hidden layer. A free
// transform in progress is applied first, so the turn works on what shows.
export function turnActiveLayer(transform) {
  commitTransform();
  if (!needEditable()) return;
  transformLayer(active(), transform);
}

// Toggles one on/off setting of the active layer as a recorded change.
function toggleProp(name) {
  const layer = active();
  if (layer) setLayerProps(state.doc.active, { [name]: !layer[name] });
}

// Merges every layer into one once the artist agrees.
function mergeAllAsked() {
  if (globalThis.confirm('Merge every layer into one?')) mergeVisible(true);
}

// The Layer menu's entries.
export function layerMenu() {
  const doc = state.doc;
  const noDoc = !doc;
  const layer = doc ? active() : null;
  const bottom = !doc || doc.active === 0;
  return [
    { label: 'Add layer', key: 'Ctrl+Shift+N', disabled: noDoc, action: () => addLayer() },
    { label: 'Duplicate', key: 'Ctrl+J', disabled: noDoc, action: duplicateLayer },
    { label: 'New layer from selection (copy)', disabled: !state.sel, action: () => layerFromSel(false) },
    { label: 'New layer from selection (cut)', disabled: !state.sel, action: () => layerFromSel(true) },
    '-',
    { label: 'Merge down', key: 'Ctrl+E', disabled: bottom, action: mergeDown },
    { label: 'Merge visible layers', disabled: noDoc, action: () => mergeVisible(false) },
    { label: 'Merge all (flatten)', disabled: noDoc, action: mergeAllAsked },
    { label: 'Delete', key: 'Ctrl+Shift+Delete', disabled: noDoc, action: deleteLayer },
    '-',
    { label: 'Properties…', disabled: noDoc, action: () => openLayerProps() },
    { label: 'Protect alpha', disabled: noDoc, check: !!layer?.alphaLock, action: () => toggleProp('alphaLock') },
    { label: 'Clipping', disabled: bottom, check: !!layer?.clip, action: () => setClip(!active()?.clip) },
    { label: 'Lock', disabled: noDoc, check: !!layer?.lock, action: () => toggleProp('lock') },
    '-',
    { label: 'Fill with colour', key: 'Insert', disabled: noDoc, action: fillLayer },
    { label: 'Clear', key: 'Delete', disabled: noDoc, action: clearLayer },
    { label: 'Clear outside the selection', key: 'Shift+Delete', disabled: !state.sel, action: clearOutside },
    '-',
    {
      label: 'Rotate',
      disabled: noDoc,
      sub: [
        { label: '90° left', action: () => turnActiveLayer({ rotate: -90 }) },
        { label: '90° right', action: () => turnActiveLayer({ rotate: 90 }) },
        { label: '180°', action: () => turnActiveLayer({ rotate: 180 }) },
        '-',
        { label: 'Flip horizontally', action: () => turnActiveLayer({ flipX: true }) },
        { label: 'Flip vertically', action: () => turnActiveLayer({ flipY: true }) },
      ],
    },
    {
      label: 'Move',
      disabled: noDoc,
      sub: [
        { label: 'Up', action: () => moveLayer(1) },
        { label: 'Down', action: () => moveLayer(-1) },
        { label: 'To the top', action: () => moveLayer('top') },
        { label: 'To the bottom', action: () => moveLayer('bottom') },
      ],
    },
    {
      label: 'Alignment',
      disabled: noDoc,
      sub: [
        { label: 'Centre on the canvas', action: () => alignLayer(true, true) },
        { label: 'Centre left-right', action: () => alignLayer(true, false) },
        { label: 'Centre top-bottom', action: () => alignLayer(false, true) },
      ],
    },
  ];
}

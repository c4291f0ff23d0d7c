// Select pen and select eraser: paint with the current brush shape (at their own size) to add
// to or remove from the selection. The stroke shows on the overlay, never in the layer; at the
// release it is drawn into the selection's mask, selected where the mask ends at alpha >= 128.
import { state, paint, work } from '../../state.js';
import { active } from '../../core/document.js';
import { requestRender } from '../../core/render.js';
import { aaFor, ts } from '../brush-engine.js';
import { beginFreehand, freehandMove, freehandRelease, stopHold } from '../freehand.js';
import { stabLevel, strokeCtx } from '../layer-stroke.js';
import { selMaskCopy, setSelMask } from '../selection.js';

// The stamp colour of selection strokes.
export const SEL_STROKE_COLOUR = '#f2780f';

// Clears the stroke canvas.
function clearStroke() {
  const c = work.strokeCanvas;
  strokeCtx().clearRect(0, 0, c.width, c.height);
}

// The tool object of the select pen ("selpen") or the select eraser ("selerase").
function selStrokeTool(kind) {
  return {
    down(p) {
      const preset = paint.brush;
      if (!preset || !state.doc) return null;
      return beginFreehand(p, {
        kind, layer: active(), erase: false, preset, colour: SEL_STROKE_COLOUR,
        aa: aaFor(preset), stab: stabLevel(preset), size: ts().size, ctx: strokeCtx(),
        symmetry: false, hold: false,
      });
    },
    move(st, p) {
      if (st.stroke) freehandMove(st, p);
    },
    up(st) {
      if (!st.stroke) return;
      freehandRelease(st);
      stopHold(st);
      const m = selMaskCopy();
      const ctx = m.getContext('2d');
      ctx.globalCompositeOperation = kind === 'selpen' ? 'source-over' : 'destination-out';
      ctx.drawImage(work.strokeCanvas, 0, 0);
      clearStroke();
      setSelMask(m);
      requestRender();
    },
  };
}

export const selPenTool = selStrokeTool('selpen');
export const selEraseTool = selStrokeTool('selerase');

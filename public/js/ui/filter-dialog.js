// Applying a filter to the active layer: the form with its live preview,
// masking to the selection, the one history entry, and the last filter that
// Repeat (Ctrl+F) runs again without a dialog.
import { state, paint, view } from '../state.js';
import { active, cv } from '../core/document.js';
import { copyCanvas } from '../core/canvas.js';
import { pxOp } from '../core/history.js';
import { requestRender } from '../core/render.js';
import { toast } from '../core/toast.js';
import { clipSel, selReach } from '../paint/selection.js';
import { needEditable } from '../paint/tools/editable.js';
import { commitTransform } from '../paint/transform.js';
import { screenToDoc } from '../core/view.js';
import { FILTERS, previewFilter } from '../features/filters/run.js';
import { drain } from '../features/filters/gaussian.js';
import { visibleRect, previewScale, previewPlan } from '../features/filters/preview-plan.js';
import { startValues, FILTER_GROUPS } from '../features/filters/table.js';
import { openForm } from './form-dialog.js';
import { runInSlices } from './work-dialog.js';
import { afterNextPaint } from '../core/after-paint.js';

const APPLIED_MS = 1200;
// Layers larger than this (pixels) are filtered in slices behind a progress
// message, and previews that need the whole of one get a busy message first,
// so a slow filter never looks like a frozen page.
const BIG_LAYER = 1500000;
const BUSY_MS = 30000;

// The last filter applied since the page loaded: {id, values}, never cleared.
export const filterMemory = { last: null };

// Where focus and burst lines meet: the snap centre, else the canvas centre.
export function focusCenter() {
  if (paint.snapCenter) return { x: paint.snapCenter.x, y: paint.snapCenter.y };
  return { x: state.doc.width / 2, y: state.doc.height / 2 };
}

// The result inside the selection over the source outside it (the result
// alone without a selection). Neighbourhood filters still read beyond the edge.
export function withSelection(source, result) {
  if (!state.sel) return result;
  const out = copyCanvas(source);
  const ctx = out.getContext('2d');
  ctx.save();
  clipSel(ctx);
  ctx.clearRect(0, 0, out.width, out.height);
  ctx.drawImage(result, 0, 0);
  ctx.restore();
  return out;
}

// Runs work at once on small layers; on big ones shows `label` first and
// starts the work after the message has been drawn.
function whenShown(big, label, work) {
  if (!big) {
    work();
    return;
  }
  toast(label, BUSY_MS);
  afterNextPaint(work);
}

// A live preview that shows part `from` of `image` over the rectangle `to` of
// the layer (inside the selection), the rest of the layer as it is.
function showPreview(layer, { image, from, to }) {
  state.livePreview = {
    id: layer.id,
    draw: (ctx) => {
      ctx.save();
      clipSel(ctx);
      ctx.beginPath();
      ctx.rect(to.x, to.y, to.w, to.h);
      ctx.clip();
      ctx.clearRect(to.x, to.y, to.w, to.h);
      ctx.imageSmoothingEnabled = true;
      ctx.drawImage(image, from[0], from[1], from[2], from[3], to.x, to.y, to.w, to.h);
      ctx.restore();
    },
  };
  requestRender();
}

// How a preview of filter def with values v works on a W x H layer as the
// view shows it now.
export function planNow(def, v, W, H) {
  const vp = globalThis.document.getElementById('viewport');
  const vw = vp ? vp.clientWidth : 0;
  const vh = vp ? vp.clientHeight : 0;
  const corners = [screenToDoc(0, 0), screenToDoc(vw, 0), screenToDoc(0, vh), screenToDoc(vw, vh)];
  const visible = vw && vh ? visibleRect(W, H, corners) : null;
  const reach = def.local ? def.local.reach(v) : 0;
  return previewPlan(W, H, visible, previewScale(view.scale, globalThis.devicePixelRatio || 1), reach);
}

function dropPreview() {
  state.livePreview = null;
  requestRender();
}

// Opens filter `id` on the active layer; `again` (Repeat) applies the last
// values at once when the last filter was this one.
export function openFilter(id, again = false) {
  const def = FILTERS[id];
  if (!def) return;
  commitTransform(); // the filter works on the picture as it shows
  if (!needEditable()) return;
  const layer = active();
  const source = copyCanvas(cv(layer));
  const big = source.width * source.height > BIG_LAYER;
  const env = { color: state.color, bgColor: state.bgColor, center: focusCenter() };
  // the result, computed in full whatever the preview showed; with a
  // selection only the selection's reach can differ from the layer, so the
  // history entry compares just that rectangle
  let reach = null;
  const steps = function* (v) {
    const result = yield* def.steps(source, v, env);
    reach = selReach();
    return withSelection(source, result);
  };
  let open = true;
  const write = (values, result) => {
    if (!state.doc || !state.doc.layers.includes(layer)) throw new Error('the layer is gone');
    pxOp(layer, (ctx) => {
      ctx.globalCompositeOperation = 'copy';
      ctx.drawImage(result, 0, 0);
    }, reach);
    filterMemory.last = { id, values: { ...values } };
    toast(`${def.title} applied`, APPLIED_MS);
  };
  const failed = (err) => toast(`Couldn't apply ${def.title}: ${err.message || err}`, 5000);
  const finish = (values) => {
    open = false;
    dropPreview();
    if (!big) {
      try {
        write(values, drain(steps(values)));
      } catch (err) {
        failed(err);
      }
      return;
    }
    runInSlices(def.title, `Applying ${def.title}…`, steps(values)).then((result) => {
      if (result) write(values, result);
      else toast(`${def.title} cancelled`, APPLIED_MS);
    }).catch(failed);
  };
  if (!def.fields) { finish({}); return; }
  const last = filterMemory.last;
  if (again && last && last.id === id) { finish(last.values); return; }
  const start = startValues(id, last);
  let ask = 0;
  const memo = {};
  openForm({
    title: def.title,
    fields: def.fields.map((f) => ({ ...f, value: start[f.id] })),
    preview: (values) => {
      const mine = ++ask;
      const plan = planNow(def, values, source.width, source.height);
      // a preview that needs the whole of a big layer takes a while
      const slow = big && (!def.local || plan.whole);
      whenShown(slow, `Previewing ${def.title}…`, () => {
        // a later change, or the dialog closing, makes this preview stale
        if (!open || mine !== ask) return;
        try {
          showPreview(layer, previewFilter(def, source, values, env, plan, memo));
          if (slow) toast('Preview ready', APPLIED_MS);
        } catch (err) {
          toast(`Couldn't preview ${def.title}: ${err.message || err}`, 5000);
        }
      });
    },
    ok: finish,
    cancel: () => {
      open = false;
      dropPreview();
    },
  });
}

// The Filter menu: Repeat first, then every filter of the table in its groups.
export function filterEntries() {
  const noDoc = !state.doc;
  const last = filterMemory.last;
  const out = [{
    label: last ? `Repeat: ${FILTERS[last.id].title}` : 'Repeat last filter',
    key: 'Ctrl+F',
    disabled: noDoc || !last,
    action: () => { if (filterMemory.last) openFilter(filterMemory.last.id, true); },
  }];
  for (const group of FILTER_GROUPS) {
    out.push('-');
    for (const id of group) {
      const def = FILTERS[id];
      out.push({ label: def.fields ? `${def.title}…` : def.title, disabled: noDoc, action: () => openFilter(id) });
    }
  }
  return out;
}

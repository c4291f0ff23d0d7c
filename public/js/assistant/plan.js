// The assistant's pure side: finding the edit plan in Claude's answer, the
// context text sent with each request, layer references, content boxes and
// the summary line. No DOM; plain values in and out.

// Ops carried out per reply; later entries are ignored.
export const MAX_OPS = 40;

// Characters a "filter" op's css may hold (a CSS filter list without colours or urls).
const FILTER_TEXT = /^[a-zA-Z0-9\s().,%-]+$/;

// The edit plan in an answer text: the last fenced block that parses as a JSON
// object or list, else the text from the first "{" to the last "}" when that
// parses so; null when there is none.
export function parseClaude(text) {
  const s = String(text ?? '');
  const candidates = [];
  const fence = /```(?:json)?\s*([\s\S]*?)```/g;
  for (let m = fence.exec(s); m; m = fence.exec(s)) candidates.push(m[1]);
  candidates.reverse();
  const first = s.indexOf('{');
  const last = s.lastIndexOf('}');
  if (first >= 0 && last > first) candidates.push(s.slice(first, last + 1));
  for (const c of candidates) {
    try {
      const v = JSON.parse(c);
      if (v !== null && typeof v === 'object') return v;
    } catch {
      // not this candidate
    }
  }
  return null;
}

// The display name of a compositing operation: "Normal" for source-over,
// else its words capitalised (color-dodge gives Color Dodge).
export function blendName(op) {
  if (!op || op === 'source-over') return 'Normal';
  return String(op).split('-').map((w) => w.charAt(0).toUpperCase() + w.slice(1)).join(' ');
}

// The scale and size of the copy a content box is measured on: at most 256 px.
export function bboxScale(w, h) {
  const s = Math.min(1, 256 / Math.max(w, h));
  return { s, w: Math.max(1, Math.round(w * s)), h: Math.max(1, Math.round(h * s)) };
}

// The content box text of a layer from the RGBA bytes of its scaled copy
// (cw x ch, scale s): "empty", or "x a–b, y c–d" in canvas pixels.
export function contentBoxText(data, cw, ch, s) {
  let x0 = Infinity, y0 = Infinity, x1 = -1, y1 = -1;
  for (let y = 0; y < ch; y++) {
    for (let x = 0; x < cw; x++) {
      if (data[(y * cw + x) * 4 + 3] > 8) {
        if (x < x0) x0 = x;
        if (x > x1) x1 = x;
        if (y < y0) y0 = y;
        if (y > y1) y1 = y;
      }
    }
  }
  if (x1 < 0) return 'empty';
  const r = Math.round;
  return `x ${r(x0 / s)}–${r((x1 + 1) / s)}, y ${r(y0 / s)}–${r((y1 + 1) / s)}`;
}

// The size of the picture sent for a w x h canvas: longer side at most 1024, never enlarged.
export function pictureSize(w, h) {
  const sc = Math.min(1, 1024 / Math.max(w, h));
  return { w: Math.round(w * sc), h: Math.round(h * sc) };
}

// The context text sent as the prompt. `layers` are listed top to bottom as
// {name, active, visible, opacity (0..1), blend, box}; `sel` is the selection's
// box {x, y, w, h} or null when it is not to be mentioned.
export function contextText({ width, height, picW, picH, layers, color, sel, newLayer, request }) {
  const lines = [
    `CANVAS: ${width}×${height} px (the PNG is scaled to ${picW}×${picH}; transparent areas shown as white).`,
    'LAYERS (top to bottom):',
  ];
  for (const l of layers) {
    lines.push(`- "${l.name}"${l.active ? ' [ACTIVE]' : ''}: ${l.visible ? 'visible' : 'hidden'}, opacity ${Math.round(l.opacity * 100)}%, blend ${blendName(l.blend)}, content ${l.box}`);
  }
  lines.push(`Brush colour: ${color}.`);
  if (sel) {
    const r = Math.round;
    lines.push(`SELECTION: the artist selected x ${r(sel.x)}–${r(sel.x + sel.w)}, y ${r(sel.y)}–${r(sel.y + sel.h)}. Only change things inside it.`);
  }
  lines.push(newLayer
    ? 'Ops without a "layer" go on a NEW layer above the active one.'
    : 'Ops without a "layer" go on the ACTIVE layer.');
  lines.push(`ARTIST'S REQUEST: ${request}`);
  return lines.join('\n');
}

// The index (bottom = 0) of the lowest layer whose name matches ref without
// regard to case, or -1.
export function findLayerIndex(layers, ref) {
  if (typeof ref !== 'string' || ref === '') return -1;
  const want = ref.toLowerCase();
  return layers.findIndex((l) => String(l.name).toLowerCase() === want);
}

// The name of the AI target layer made for a request: "✦ " and its first 28 characters.
export function aiLayerName(request) {
  return '✦ ' + Array.from(String(request ?? '')).slice(0, 28).join('');
}

// The first `n` characters of a value as text (a name cut to 60 characters).
export function cutText(v, n = 60) {
  return Array.from(String(v)).slice(0, n).join('');
}

// True when a filter op's css is one the ops accept.
export function okFilterText(css) {
  return typeof css === 'string' && css !== '' && FILTER_TEXT.test(css);
}

// True for a colour written as "#" and six hexadecimal digits.
export function isHexColour(v) {
  return typeof v === 'string' && /^#[0-9a-fA-F]{6}$/.test(v);
}

// The summary line under a reply that changed things.
export function summaryText(done, skipped) {
  let s = `${done} ${done === 1 ? 'change' : 'changes'} made`;
  if (skipped > 0) s += ` · ${skipped} skipped`;
  return s;
}

// The layer a reference names: "@new" is the reply's newest layer (null before
// its first new_layer), an absent or empty reference is null, any other text
// the lowest layer of that name. `layers` are bottom first.
export function resolveRef(layers, ref, newest) {
  if (ref === '@new') return newest && layers.includes(newest) ? newest : null;
  const i = findLayerIndex(layers, ref);
  return i >= 0 ? layers[i] : null;
}

// The layer of an op whose `layer` is optional: {layer} when the reference
// resolves, {skip: true} when it names a layer that is not there, else
// {target: true} (the reply's newest layer, or the AI target layer).
export function resolveOpLayer(layers, ref, newest) {
  const hit = resolveRef(layers, ref, newest);
  if (hit) return { layer: hit };
  const given = ref !== undefined && ref !== null && ref !== '';
  if (given && ref !== '@new') return { skip: true };
  if (newest && layers.includes(newest)) return { layer: newest };
  return { target: true };
}

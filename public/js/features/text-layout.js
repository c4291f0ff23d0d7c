// Text tool rules without a canvas: the remembered choices, the CSS font of
// a choice, where each line (or each character of a vertical column) goes,
// the new layer's name and the hard-edge step. Points are document pixels.

// Font families offered, in this order. A family the system lacks is drawn
// in the web view's default font.
export const FONTS = Object.freeze([
  'Segoe UI', 'Arial', 'Verdana', 'Trebuchet MS', 'Georgia', 'Times New Roman',
  'Courier New', 'Comic Sans MS', 'Impact', 'Segoe Print', 'Segoe Script', 'Consolas',
]);

export const TEXT_KEY = 'ombrel.text';
export const SIZE_MIN = 6;
export const SIZE_MAX = 600;
export const NAME_PREFIX = 'Text: ';
export const NAME_CHARS = 24;      // UTF-16 code units of the first line in the layer name
export const HARD_ALPHA = 110;     // without smooth edges, alpha from here up is solid

export const TEXT_DEFAULTS = Object.freeze({
  font: 'Segoe UI', size: 48, bold: false, italic: false, vertical: false, aa: true, text: '',
});

// The remembered choices from the stored text (null when nothing is stored).
// Text that is not JSON, or not a record, gives the defaults; a field of the
// wrong kind, a size out of range or a family not offered takes its default,
// so a damaged record can never make an unusable font.
export function parseTextPrefs(raw) {
  let rec = null;
  try {
    rec = raw == null ? null : JSON.parse(raw);
  } catch {
    rec = null;
  }
  const out = { ...TEXT_DEFAULTS };
  if (!rec || typeof rec !== 'object' || Array.isArray(rec)) return out;
  if (FONTS.includes(rec.font)) out.font = rec.font;
  if (Number.isFinite(rec.size)) out.size = Math.min(SIZE_MAX, Math.max(SIZE_MIN, rec.size));
  for (const k of ['bold', 'italic', 'vertical', 'aa']) if (typeof rec[k] === 'boolean') out[k] = rec[k];
  if (typeof rec.text === 'string') out.text = rec.text;
  return out;
}

// The CSS font of a choice, such as: italic bold 48px "Segoe UI".
export function fontCSS(v) {
  return `${v.italic ? 'italic ' : ''}${v.bold ? 'bold ' : ''}${v.size}px "${v.font}"`;
}

export function lineHeight(size) {
  return size * 1.25;
}

// The lines of a text (split at line feeds; an empty line is kept).
export function textLines(text) {
  return String(text ?? '').split('\n');
}

// Whether a text would draw nothing (empty or only white space).
export function isBlankText(text) {
  return String(text ?? '').trim() === '';
}

// Where each line goes in horizontal text: [{text, x, y}], (x, y) its top-left.
export function horizontalLines(v, p) {
  const lh = lineHeight(v.size);
  return textLines(v.text).map((text, i) => ({ text, x: p.x, y: p.y + i * lh }));
}

// Where each character goes in vertical text: [{ch, x, y}], (x, y) the
// character's top-left. Line k is column k, centred on p.x - k x line
// height (columns run right to left); character r of a column (one code
// point, so a surrogate pair is one character) has its top at p.y + r x line
// height and is centred in the column by its advance width widthOf(ch).
export function verticalCells(v, p, widthOf) {
  const lh = lineHeight(v.size);
  const out = [];
  textLines(v.text).forEach((line, k) => {
    const cx = p.x - k * lh;
    let r = 0;
    for (const ch of line) {
      out.push({ ch, x: cx - widthOf(ch) / 2, y: p.y + r * lh });
      r += 1;
    }
  });
  return out;
}

// The new layer's name: "Text: " and the first line as typed, cut to 24 code units.
export function textLayerName(text) {
  return NAME_PREFIX + textLines(text)[0].slice(0, NAME_CHARS);
}

// Hard edges in place on RGBA bytes: alpha 255 from 110 up, else 0; colour stays.
export function hardenAlpha(data) {
  for (let i = 3; i < data.length; i += 4) data[i] = data[i] >= HARD_ALPHA ? 255 : 0;
  return data;
}

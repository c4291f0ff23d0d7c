// The colour panel's rules without the page: the picker's own HSV that keeps
// the hue on greys, and the hex and RGB fields.
import { hexToRgb, rgbToHex, rgbToHsv } from '../core/colour.js';

// The picker HSV {h, s, v} for a colour, keeping the previous hue when the
// colour has no saturation or no value, and the previous saturation at value 0.
export function hsvKeepingHue(hex, prev) {
  const [r, g, b] = hexToRgb(hex);
  const [h, s, v] = rgbToHsv(r, g, b);
  const keepHue = s === 0 || v === 0;
  return {
    h: keepHue && prev ? prev.h : h,
    s: v === 0 && prev ? prev.s : s,
    v,
  };
}

// The colour the hex field's text names ("#" + six lower-case digits), or null.
// A missing "#" is added; three-digit forms are not accepted.
export function parseHexField(text) {
  let t = String(text ?? '').trim();
  if (!t.startsWith('#')) t = '#' + t;
  return /^#[0-9a-fA-F]{6}$/.test(t) ? t.toLowerCase() : null;
}

// One RGB field's number: 0 when empty or not a number, else clamped to 0..255 and rounded.
export function channelValue(text) {
  const n = Number(String(text ?? '').trim());
  if (!Number.isFinite(n)) return 0;
  return Math.round(Math.max(0, Math.min(255, n)));
}

// The colour of the three RGB fields' texts.
export function colourFromFields(r, g, b) {
  return rgbToHex(channelValue(r), channelValue(g), channelValue(b));
}

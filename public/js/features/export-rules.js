// The rules of exporting that need no canvas: names, sizes, frame plans,
// GIF delays and the base64 of encoded bytes. Pure, so node tests them.

export const DEFAULT_FPS = 8;
const FPS_MIN = 1;
const FPS_MAX = 50;
const BASE64_PIECE = 32768; // bytes turned into text at a time

// The export's file name: the name field trimmed, "Untitled" when empty.
export function exportName(text) {
  return String(text ?? '').trim() || 'Untitled';
}

// The name of one layer's file: "{name} - {NN} {layer name}", NN counted from 1.
export function layerFileName(name, index, layerName) {
  return `${name} - ${String(index + 1).padStart(2, '0')} ${layerName}`;
}

// The pixel size of a w x h picture at scale s, at least one pixel a side.
export function scaledSize(w, h, s) {
  return { width: Math.max(1, Math.round(w * s)), height: Math.max(1, Math.round(h * s)) };
}

// Frames per second from a field's text: 8 when empty or 0, limited to 1..50.
export function exportFps(value) {
  const f = Number(value) || DEFAULT_FPS;
  return Math.min(FPS_MAX, Math.max(FPS_MIN, f));
}

// A GIF frame's display time in hundredths of a second at that rate.
export function gifDelay(value) {
  return Math.round(100 / exportFps(value));
}

// Which layers make an animation: {background, frames} as layer indices,
// bottom first. all: every layer, else only the visible ones; bg: the
// pool's bottom layer is shown behind every frame when the pool has more
// than one layer.
export function animPlan(layers, { all = false, bg = true } = {}) {
  const pool = [];
  layers.forEach((l, i) => {
    if (all || l.visible !== false) pool.push(i);
  });
  if (bg && pool.length > 1) return { background: pool[0], frames: pool.slice(1) };
  return { background: null, frames: pool };
}

// The standard base64 text of bytes, turned into characters 32 768 at a time.
export function bytesToBase64(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += BASE64_PIECE) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + BASE64_PIECE));
  }
  return globalThis.btoa(text);
}

// A data URL of a GIF's bytes.
export function gifDataURL(bytes) {
  return 'data:image/gif;base64,' + bytesToBase64(bytes);
}

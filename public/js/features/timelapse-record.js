// The time-lapse recording kept small: each snapshot is turned into its GIF
// frame block (quantized and compressed) when it is captured, so 900 of them
// fit in memory; the export only picks blocks and joins them. Pure: no DOM.
import { gifFrameBlock, joinGIF } from './gif.js';

export const TIMELAPSE_MAX = 900;   // snapshots kept; later changes are not captured
export const SNAPSHOT_SIDE = 720;   // longer side of a snapshot at most (pixels)
export const TIMELAPSE_DELAY = 8;   // hundredths of a second per frame (12.5 fps)
export const PICK_MAX = 300;        // frames picked for the export at most
export const END_REPEATS = 8;       // extra showings of the finished picture

// The snapshot size of a w x h document: the longer side at most 720 pixels,
// never enlarged, at least one pixel a side.
export function snapshotSize(w, h) {
  const s = Math.min(1, SNAPSHOT_SIDE / Math.max(w, h));
  return { width: Math.max(1, Math.round(w * s)), height: Math.max(1, Math.round(h * s)) };
}

// Adds one snapshot ({width, height, data} RGBA) to the recording as its
// frame block; returns false when the recording is full.
export function addSnapshot(rec, snapshot) {
  if (rec.frames.length >= TIMELAPSE_MAX) return false;
  const { width, height } = snapshot;
  rec.frames.push({ width, height, block: gifFrameBlock(snapshot, TIMELAPSE_DELAY) });
  return true;
}

// The frames an export shows, in order: those of the first frame's size,
// every step-th of them so that at most 300 are picked, then the last kept
// frame 8 more times. Works on any list of {width, height} records.
export function pickFrames(frames) {
  if (!frames.length) return [];
  const { width, height } = frames[0];
  const kept = frames.filter((f) => f.width === width && f.height === height);
  const step = Math.max(1, Math.ceil(kept.length / PICK_MAX));
  const picked = kept.filter((_, i) => i % step === 0);
  for (let i = 0; i < END_REPEATS; i++) picked.push(kept[kept.length - 1]);
  return picked;
}

// The time-lapse GIF of a recording's frames (at least one), looping forever.
export function timelapseGIF(frames) {
  const picked = pickFrames(frames);
  return joinGIF(picked[0].width, picked[0].height, picked.map((f) => f.block));
}

// Bytes held by a recording's frames.
export function recordingBytes(rec) {
  return rec.frames.reduce((sum, f) => sum + f.block.length, 0);
}

// The stabilizer: a one-pole low-pass filter on position, once per input event.

// Smoothing factor k for a level 0..20; 0 whenever a snap mode is on.
export function smoothFactor(level, snapMode = 'off') {
  if (snapMode !== 'off') return 0;
  const lv = Number(level) || 0;
  return Math.max(0, Math.min(0.95, (lv / 20) * 0.95));
}

// Moves `smooth` towards q by (1 − k) of the way; the pressure is q's.
export function smoothToward(smooth, q, k) {
  smooth.x += (q.x - smooth.x) * (1 - k);
  smooth.y += (q.y - smooth.y) * (1 - k);
  smooth.pr = q.pr;
  return smooth;
}

// The four catch-up points from the smoothed position to where the pen lifted.
export function catchUpPoints(smooth, last) {
  const out = [];
  for (let i = 1; i <= 4; i++) {
    out.push({ x: smooth.x + ((last.x - smooth.x) * i) / 4, y: smooth.y + ((last.y - smooth.y) * i) / 4, pr: last.pr });
  }
  return out;
}

// The stabilizer level of a preset: its own `stab` unless "global", else the toolbar's.
export function stabLevelOf(preset, globalLevel) {
  const s = preset && preset.stab;
  if (s !== undefined && s !== null && s !== 'global' && Number.isFinite(Number(s))) return Number(s);
  return globalLevel;
}

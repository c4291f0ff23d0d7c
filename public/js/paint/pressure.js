// Pen pressure after the artist's pressure curve.

export const DEFAULT_GAMMA = 0.85;

// Pressure 0..1 for an event: pen pressure (0.5 when it reports 0) or 1 for
// mouse and touch, raised to `gamma`.
export function pointerPressure(pointerType, pressure, gamma = DEFAULT_GAMMA) {
  let p = 1;
  if (pointerType === 'pen') p = pressure > 0 ? Math.min(1, pressure) : 0.5;
  const g = gamma > 0 && Number.isFinite(gamma) ? gamma : DEFAULT_GAMMA;
  return Math.pow(p, g);
}

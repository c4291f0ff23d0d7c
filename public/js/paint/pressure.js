// Pen pressure after the artist's pressure curve, and the pressure stage of
// one press. A pen reporting 0 while it is down has given no reading (a
// flick's tail, the first event of a light touch), so the stage keeps the
// press's last reading instead of jumping to a made-up value.

export const DEFAULT_GAMMA = 0.85;
export const GAMMA_MIN = 0.3;
export const GAMMA_MAX = 2.5;
export const GAMMA_KEY = 'ombrel.pgamma';
// What a pen that never reports any pressure during a press draws with.
export const UNREAD_PEN_PRESSURE = 0.5;

// Pressure 0..1 raised to `gamma` (the pressure curve).
export function pressureCurve(p, gamma = DEFAULT_GAMMA) {
  const g = gamma > 0 && Number.isFinite(gamma) ? gamma : DEFAULT_GAMMA;
  return Math.pow(p, g);
}

// An exponent held to 0.3..2.5 (the default for anything that is not a number).
export function clampGamma(g) {
  const n = Number(g);
  return Number.isFinite(n) ? Math.min(GAMMA_MAX, Math.max(GAMMA_MIN, n)) : DEFAULT_GAMMA;
}

// The 51 points of the curve drawing (a 300 x 150 canvas): pressure t runs
// 0..1 left to right from x 10 to 290, t^g rises from y 140 to 10.
export function curvePoints(g) {
  const pts = [];
  for (let i = 0; i <= 50; i++) {
    const t = i / 50;
    pts.push([10 + 280 * t, 140 - Math.pow(t, g) * 130]);
  }
  return pts;
}

// Pressure 0..1 of an event outside a press (hover, a pick): pen pressure
// (0.5 when it reports 0) or 1 for mouse and touch, after the curve.
export function pointerPressure(pointerType, pressure, gamma = DEFAULT_GAMMA) {
  let p = 1;
  if (pointerType === 'pen') p = pressure > 0 ? Math.min(1, pressure) : UNREAD_PEN_PRESSURE;
  return pressureCurve(p, gamma);
}

// The pressure stage of one press. `feed` takes each point of the press in
// order, {x, y, sx, sy} with its event ({pointerType, pressure}), and gives
// back the [point, event] pairs that are ready, `pr` set: a pen's 0 takes
// the last reading of the press; while there has been none, the points wait
// (when `canWait`, for tools whose marks depend on pressure) and all take
// the first reading that comes; `drain` at the release gives the waiting
// ones with the pressure of a pen that never reported.
export class PressPressure {
  constructor(gamma = DEFAULT_GAMMA, canWait = true) {
    this.gamma = gamma;
    this.canWait = canWait;
    this.last = 0;
    this.held = [];
  }

  // Raw pressure 0..1 of a sample of this press, or null while a pen has given no reading.
  read(pointerType, pressure) {
    if (pointerType !== 'pen') this.last = 1;
    else if (pressure > 0) this.last = Math.min(1, pressure);
    return this.last > 0 ? this.last : null;
  }

  // The pressure (after the curve) that a point of this press gets now.
  current() {
    return pressureCurve(this.last > 0 ? this.last : UNREAD_PEN_PRESSURE, this.gamma);
  }

  // Passes one point of the press; returns the pairs ready for the tool, in order.
  feed(point, e) {
    const raw = this.read(e.pointerType, e.pressure);
    if (raw === null && this.canWait) {
      this.held.push([point, e]);
      return [];
    }
    const out = this.release(raw ?? UNREAD_PEN_PRESSURE);
    out.push([{ ...point, pr: pressureCurve(raw ?? UNREAD_PEN_PRESSURE, this.gamma) }, e]);
    return out;
  }

  // The points still waiting, given the pressure of a pen that never reported.
  drain() {
    return this.release(UNREAD_PEN_PRESSURE);
  }

  release(raw) {
    const pr = pressureCurve(raw, this.gamma);
    const out = this.held.map(([p, e]) => [{ ...p, pr }, e]);
    this.held = [];
    return out;
  }
}

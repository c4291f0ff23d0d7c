// The stamping walk of a brush stroke: turns input points {x, y, pr} into
// evenly spaced stamps of a tip on a 2D context. No DOM: tips come from the
// `makeTip` option, symmetric positions from `mirror`.

// Most stamps one segment between two input points may make.
export const MAX_STEPS = 100000;
// Points closer than this to the last one (document pixels) are ignored.
export const MIN_DIST = 0.001;

// Diameter of a stamp (document pixels) for a preset, nominal size, pressure 0..1 and stamp count.
export function stampDiam(preset, size, pr, n) {
  let d = preset.pSize ? size * (0.12 + 0.88 * pr) : size;
  if (preset.taper) d *= Math.min(1, 0.25 + 0.08 * n);
  return Math.max(0.5, d);
}

// Alpha of one stamp (0..1) at pressure pr.
export function stampAlpha(preset, pr) {
  return preset.pOp ? Math.min(1, preset.flow * Math.max(0.05, pr)) : preset.flow;
}

// Smallest step between stamps (document pixels): wider with hard edges.
export function minStep(aa) {
  return aa ? 0.4 : 0.9;
}

function growBox(b, x, y, e) {
  if (!b) return { x0: x - e, y0: y - e, x1: x + e, y1: y + e };
  if (x - e < b.x0) b.x0 = x - e;
  if (y - e < b.y0) b.y0 = y - e;
  if (x + e > b.x1) b.x1 = x + e;
  if (y + e > b.y1) b.y1 = y + e;
  return b;
}

// A stroke in progress: call `add` with each input point.
export class StrokeCore {
  constructor(ctx, preset, colour, size, opts = {}) {
    this.ctx = ctx;
    this.preset = preset;
    this.colour = colour;
    this.size = size;
    this.aa = opts.aa ?? true;
    this.mirror = opts.mirror ?? ((p) => [p]);
    this.rand = opts.rand ?? Math.random;
    const count = Math.max(1, Math.floor(preset.variants || 1));
    this.tips = [];
    for (let i = 0; i < count; i++) this.tips.push(opts.makeTip(preset, size, colour, this.aa));
    this.last = null;
    this.carry = 0;
    this.n = 0;
    this.dir = { x: 1, y: 0 };
    this.bounds = null;
    this.fresh = null;
  }

  // The box of stamps made since the last call (document pixels {x0, y0, x1, y1}), or null.
  takeFresh() {
    const f = this.fresh;
    this.fresh = null;
    return f;
  }

  // Grows the box of touched document pixels by a stamp of reach e around (x, y).
  grow(x, y, e) {
    this.bounds = growBox(this.bounds, x, y, e);
    this.fresh = growBox(this.fresh, x, y, e);
  }

  // Stamp diameter (document pixels) at pressure pr, with the taper of the stamps so far.
  diam(pr) {
    return stampDiam(this.preset, this.size, pr, this.n);
  }

  // Adds the next input point, stamping evenly along the way from the last one.
  add(p) {
    const L = this.last;
    if (!L) {
      this.stamp(p.x, p.y, p.pr);
      this.last = { x: p.x, y: p.y, pr: p.pr };
      return;
    }
    const dx = p.x - L.x;
    const dy = p.y - L.y;
    const dist = Math.hypot(dx, dy);
    if (!(dist >= MIN_DIST)) return;
    this.dir = { x: dx / dist, y: dy / dist };
    const lo = minStep(this.aa);
    const spacing = this.preset.spacing;
    let traveled = 0;
    for (let i = 0; i < MAX_STEPS; i++) {
      const prAt = L.pr + ((p.pr - L.pr) * traveled) / dist;
      const step = Math.max(lo, this.diam(prAt) * spacing);
      const need = Math.max(0, step - this.carry);
      if (traveled + need > dist) {
        this.carry += dist - traveled;
        break;
      }
      traveled += need;
      this.carry = 0;
      const f = traveled / dist;
      this.stamp(L.x + dx * f, L.y + dy * f, L.pr + (p.pr - L.pr) * f);
    }
    this.last = { x: p.x, y: p.y, pr: p.pr };
  }

  // Draws one stamp at (x, y) with pressure pr at every symmetric position.
  stamp(x, y, pr) {
    const ctx = this.ctx;
    const preset = this.preset;
    const d = this.diam(pr);
    const rand = this.rand;
    ctx.imageSmoothingEnabled = this.aa;
    ctx.globalCompositeOperation = 'source-over';
    ctx.globalAlpha = stampAlpha(preset, pr);
    const here = { x, y, pr };
    const spots = this.mirror(here);
    const behind = preset.follow ? this.mirror({ x: x - this.dir.x, y: y - this.dir.y, pr }) : null;
    const scatter = preset.scatter || 0;
    const hardPixels = preset.tip === 'square' || !this.aa;
    // a turned d × d square reaches d/√2 from its centre, scatter up to √2 × scatter × d more
    const reach = d * (0.71 + 1.42 * scatter) + 2;
    for (let k = 0; k < spots.length; k++) {
      const q = spots[k];
      this.grow(q.x, q.y, reach);
      const tip = this.tips[Math.floor(rand() * this.tips.length) % this.tips.length];
      if (behind && this.aa) {
        const b = behind[k] || q;
        ctx.save();
        ctx.translate(q.x, q.y);
        ctx.rotate(Math.atan2(q.y - b.y, q.x - b.x));
        ctx.drawImage(tip, -d / 2, -d / 2, d, d);
        ctx.restore();
        continue;
      }
      const jx = scatter ? (rand() * 2 - 1) * scatter * d : 0;
      const jy = scatter ? (rand() * 2 - 1) * scatter * d : 0;
      if (hardPixels) {
        const s = Math.max(1, Math.round(d));
        ctx.drawImage(tip, Math.floor(q.x + jx - s / 2 + 0.5), Math.floor(q.y + jy - s / 2 + 0.5), s, s);
      } else if (preset.rotate) {
        ctx.save();
        ctx.translate(q.x + jx, q.y + jy);
        ctx.rotate(rand() * Math.PI * 2);
        ctx.drawImage(tip, -d / 2, -d / 2, d, d);
        ctx.restore();
      } else {
        ctx.drawImage(tip, q.x + jx - d / 2, q.y + jy - d / 2, d, d);
      }
    }
    this.n++;
  }
}

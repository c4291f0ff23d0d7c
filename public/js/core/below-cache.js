// A composite of the layers below the group being painted, kept while a live
// preview lasts so that each frame of a stroke only blends the painted
// group and the layers above it. Reused until something below changes.

// The draw steps below the group of layer index `at`: {count, key}. The key
// names every input of those steps (layer ids, alpha, operation, clipping),
// so a change of any of them makes a different key. count is 0 when nothing lies below.
export function belowSteps(plan, layers, at) {
  let base = at;
  while (base > 0 && layers[base] && layers[base].clip) base--;
  let count = 0;
  while (count < plan.length && plan[count].index < base) count++;
  const parts = [];
  for (let i = 0; i < count; i++) {
    const s = plan[i];
    parts.push(`${layers[s.index].id}:${s.alpha}:${s.blend}:${s.clipTo === null ? '' : layers[s.clipTo].id}`);
  }
  return { count, key: parts.join('|') };
}

// Keeps one canvas and what it was made from; `get` gives it back while the
// inputs are unchanged and otherwise redraws it with drawBelow(ctx).
export class BelowCache {
  constructor(makeCanvas) {
    this.makeCanvas = makeCanvas;
    this.canvas = null;
    this.sig = null;
  }

  // The cached composite for a signature (w, h and whatever else the caller
  // names: the preview, the steps' key, history marks), remade when any field differs.
  get(sig, drawBelow) {
    const old = this.sig;
    const same = !!old && !!this.canvas && Object.keys(sig).length === Object.keys(old).length
      && Object.keys(sig).every((k) => old[k] === sig[k]);
    if (same) return { canvas: this.canvas, hit: true };
    if (!this.canvas) this.canvas = this.makeCanvas(sig.w, sig.h);
    if (this.canvas.width !== sig.w) this.canvas.width = sig.w;
    if (this.canvas.height !== sig.h) this.canvas.height = sig.h;
    const ctx = this.canvas.getContext('2d');
    ctx.globalAlpha = 1;
    ctx.globalCompositeOperation = 'source-over';
    ctx.clearRect(0, 0, sig.w, sig.h);
    drawBelow(ctx);
    this.sig = { ...sig };
    return { canvas: this.canvas, hit: false };
  }

  // Forgets the composite (its memory stays for the next stroke).
  drop() {
    this.sig = null;
  }
}

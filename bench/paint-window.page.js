// Runs inside the page as the body of an async function (in Chromium through
// page.evaluate, in the WebKitGTK window through the test hook), with
// `params` = {what, layers, active, moves} defined before it. Resolves to
// the figures as plain data. what:
//   "setup"  makes an A4 document of `layers` layers with shapes on each;
//   "render" times full renders of it;
//   "stroke" paints a Pen stroke of `moves` pointer moves on layer `active`,
//            one move each 8 ms (a 120 Hz pen), counting the frames shown,
//            the commit after release, and the longest hold of the
//            thread in the 600 ms after it;
//   "save"   times a save's encoding and the longest stall of the thread.
const W = 2480, H = 3508;
const state = (await import('/js/state.js')).state;
const stateMod = await import('/js/state.js');
const project = await import('/js/core/project.js');
const documentOps = await import('/js/core/document.js');
const render = await import('/js/core/render.js');
const viewOps = await import('/js/core/view.js');
const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
const median = (v) => { const s = [...v].sort((a, b) => a - b); return s[s.length >> 1]; };

if (params.what === 'setup') {
  project.newDoc('Bench', W, H, 'transparent');
  const doc = state.doc;
  doc.layers = [];
  for (let i = 0; i < params.layers; i++) {
    const l = documentOps.makeLayer(`L${i}`, { blend: i % 3 === 1 ? 'multiply' : 'source-over', opacity: i % 2 ? 0.8 : 1 });
    const ctx = documentOps.cv(l).getContext('2d');
    ctx.fillStyle = `hsl(${i * 36}, 70%, 50%)`;
    for (let k = 0; k < 12; k++) {
      ctx.beginPath();
      ctx.arc((k * 977 + i * 131) % W, (k * 1531 + i * 257) % H, 300, 0, Math.PI * 2);
      ctx.fill();
    }
    doc.layers.push(l);
  }
  doc.active = params.layers - 1;
  viewOps.fitView?.();
  render.render();
  await frame();
  return { layers: doc.layers.length };
}

// Reading one pixel makes the engine finish the drawing it queued.
const flush = () => stateMod.work.view.getContext('2d').getImageData(0, 0, 1, 1);

if (params.what === 'render') {
  const times = [];
  for (let i = 0; i < 5; i++) {
    const t0 = performance.now();
    render.render();
    flush();
    times.push(performance.now() - t0);
  }
  return { renderMs: median(times) };
}

if (params.what === 'stroke') {
  const { paint, prefs } = stateMod;
  const doc = state.doc;
  doc.active = params.active;
  state.tool = 'brush';
  paint.brush = { ...paint.brushes.find((b) => b.id === 'pen'), size: 40 };
  prefs.stab = 0;
  const vp = document.getElementById('viewport');
  const rect = vp.getBoundingClientRect();
  const toClient = (p) => {
    const m = viewOps.vMatrix();
    return { x: rect.left + m.a * p.x + m.c * p.y + m.e, y: rect.top + m.b * p.x + m.d * p.y + m.f };
  };
  const ev = (type, p) => {
    const c = toClient(p);
    return new PointerEvent(type, { pointerId: 7, pointerType: 'pen', pressure: 0.6, clientX: c.x, clientY: c.y, button: 0, buttons: type === 'pointerup' ? 0 : 1, bubbles: true });
  };
  const n = params.moves;
  const pts = [];
  for (let i = 0; i <= n; i++) {
    const t = i / n;
    pts.push({ x: 300 + t * (W - 600), y: H / 2 + Math.sin(t * 9) * H * 0.3 });
  }
  await frame();
  const frames0 = state.renderCount;
  const t0 = performance.now();
  vp.dispatchEvent(ev('pointerdown', pts[0]));
  // Moves arrive on their own clock, as a pen's do: each is due 8 ms after
  // the previous one; a busy page takes in those that are due late.
  for (let i = 1; i <= n; i++) {
    const due = t0 + i * 8;
    const wait = due - performance.now();
    if (wait > 0) await new Promise((r) => setTimeout(r, wait));
    vp.dispatchEvent(ev('pointermove', pts[i]));
  }
  await frame();
  const strokeMs = performance.now() - t0;
  const frames = state.renderCount - frames0;
  const u0 = performance.now();
  vp.dispatchEvent(ev('pointerup', pts[n]));
  await frame();
  flush();
  const commitMs = performance.now() - u0;
  // What follows the commit (labels, thumbnails) may still hold the thread:
  // the longest gap between timer ticks over the next 600 ms.
  let afterMs = 0;
  for (let last = performance.now(), end = last + 600; last < end;) {
    await new Promise((r) => setTimeout(r, 0));
    const now = performance.now();
    afterMs = Math.max(afterMs, now - last);
    last = now;
  }
  const undo = stateMod.hist.undo.length;
  return { fps: (frames * 1000) / strokeMs, strokeMs, frames, moves: n, commitMs, afterMs, undo };
}

if (params.what === 'save') {
  // The longest time the thread was away from a ticking timer while the
  // save's file was made (as a save makes it: a Blob of pieces, never one
  // string).
  let longest = 0;
  let ticking = true;
  let last = performance.now();
  const tick = () => {
    const now = performance.now();
    longest = Math.max(longest, now - last);
    last = now;
    if (ticking) setTimeout(tick, 0);
  };
  setTimeout(tick, 0);
  const t0 = performance.now();
  const file = await project.serializeBlob();
  const totalMs = performance.now() - t0;
  ticking = false;
  return { totalMs, longestStallMs: longest, bytes: file.size };
}
throw new Error('unknown benchmark step ' + params.what);

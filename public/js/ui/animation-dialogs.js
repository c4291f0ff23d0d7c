// The Animation settings form and the looping preview player.
import { state, anim, exportUi } from '../state.js';
import { newCanvas } from '../core/canvas.js';
import { layerPicture } from '../core/document.js';
import { requestRender } from '../core/render.js';
import { toast } from '../core/toast.js';
import { animPlan } from '../features/export-rules.js';
import { openForm } from './form-dialog.js';
import { setExportAnimation } from './export-dialog.js';

const PLAYER_W = 640; // the player's box (CSS pixels); pictures are never enlarged
const PLAYER_H = 400;

// Animation ▸ Animation settings…: rate, onion-skin reach and background.
export function animSettings() {
  openForm({
    title: 'Animation settings',
    fields: [
      { id: 'fps', type: 'range', label: 'Frames per second', value: anim.fps, min: 1, max: 30, step: 1 },
      { id: 'count', type: 'range', label: 'Onion skin: frames shown', value: anim.onionCount, min: 1, max: 4, step: 1 },
      { id: 'bg', type: 'check', label: 'Bottom layer is a background in every frame', value: anim.bg },
    ],
    ok: (v) => {
      anim.fps = Math.min(30, Math.max(1, Math.round(v.fps) || 8));
      anim.onionCount = Math.min(4, Math.max(1, Math.round(v.count) || 1));
      anim.bg = !!v.bg;
      setExportAnimation(anim.fps, anim.bg);
      requestRender();
    },
  });
}

// Stops the player's timer.
function stopPlayer() {
  clearInterval(exportUi.playerTimer);
  exportUi.playerTimer = 0;
}

// Animation ▸ Play preview…: the visible layers as frames, looping in a form.
export function playAnimation() {
  const doc = state.doc;
  if (!doc) return;
  const plan = animPlan(doc.layers, { all: false, bg: anim.bg });
  if (!plan.frames.length) {
    toast('No frames yet: each layer is one frame');
    return;
  }
  stopPlayer();
  const s = Math.min(1, PLAYER_W / doc.width, PLAYER_H / doc.height);
  const canvas = newCanvas(Math.max(1, Math.round(doc.width * s)), Math.max(1, Math.round(doc.height * s)));
  canvas.id = 'animPlayer';
  canvas.className = 'anim-player';
  const dlg = openForm({
    title: `Animation preview (${plan.frames.length} frames)`,
    okLabel: 'Close',
    fields: [
      { id: 'player', type: 'html', html: '<div class="anim-stage"></div>' },
      { id: 'speed', type: 'range', label: 'Speed (fps)', value: anim.fps, min: 1, max: 30, step: 1 },
    ],
    ok: stopPlayer,
    cancel: stopPlayer,
  });
  dlg.querySelector('.anim-stage').append(canvas);
  let i = 0;
  const draw = (ctx, layer) => {
    ctx.globalAlpha = layer.opacity ?? 1;
    ctx.drawImage(layerPicture(layer), 0, 0, canvas.width, canvas.height);
    ctx.globalAlpha = 1;
  };
  const tick = () => {
    if (!canvas.isConnected || state.doc !== doc) {
      stopPlayer();
      return;
    }
    const ctx = canvas.getContext('2d');
    ctx.clearRect(0, 0, canvas.width, canvas.height);
    if (plan.background !== null) draw(ctx, doc.layers[plan.background]);
    draw(ctx, doc.layers[plan.frames[i % plan.frames.length]]);
    i += 1;
  };
  const start = (fps) => {
    stopPlayer();
    exportUi.playerTimer = setInterval(tick, 1000 / Math.max(1, Number(fps) || 1));
  };
  tick();
  start(anim.fps);
  for (const id of ['f_speed', 'f_speed_n']) {
    dlg.querySelector(`#${id}`)?.addEventListener('input', (e) => start(e.target.value));
  }
}

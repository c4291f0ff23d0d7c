// Size and opacity: the Brush Control panel (size slider and field, opacity,
// the preset's stabilizer and anti-aliasing) and the Brush Size panel's presets.
import { state, paint } from '../state.js';
import { drawOverlay } from '../paint/overlay.js';
import { ts, saveBrushes } from '../paint/brush-engine.js';
import { SIZE_PRESETS, sliderToSize, sizeToSlider, parseSize, presetDot } from './size-scale.js';
import { emit } from '../core/signals.js';

const $ = (id) => globalThis.document.getElementById(id);

// A "Label" row holding controls.
function row(label, ...controls) {
  const d = globalThis.document;
  const r = d.createElement('div');
  r.className = 'ctl-row';
  const l = d.createElement('span');
  l.className = 'ctl-label';
  l.textContent = label;
  r.append(l, ...controls);
  return r;
}

// Makes an element with an id, class and properties.
function el(tag, props = {}) {
  const e = globalThis.document.createElement(tag);
  Object.assign(e, props);
  return e;
}

// Fills the Brush Control panel: size, opacity, stabilizer and anti-aliasing.
function buildBrushControl(body) {
  const size = el('input', { type: 'range', id: 'sizeSlider', min: 0, max: 1000, step: 1 });
  const sizeVal = el('input', { type: 'text', id: 'sizeVal', className: 'field size-val', spellcheck: false, autocomplete: 'off' });
  const opacity = el('input', { type: 'range', id: 'opacitySlider', min: 1, max: 100, step: 1, value: 100 });
  const opacityVal = el('span', { id: 'opacityVal', className: 'ctl-num', textContent: '100%' });
  const stab = el('select', { id: 'brushStab', className: 'tiny-select' });
  stab.append(new Option('Use toolbar setting', 'global'));
  for (let i = 0; i <= 20; i++) stab.append(new Option(String(i), String(i)));
  const aa = el('select', { id: 'brushAA', className: 'tiny-select' });
  aa.append(new Option('Use toolbar setting', 'global'), new Option('On', 'on'), new Option('Off', 'off'));
  body.append(row('Size', size, sizeVal), row('Opacity', opacity, opacityVal), row('Stabilizer', stab), row('Anti-aliasing', aa));

  size.addEventListener('input', () => setSize(sliderToSize(size.value)));
  const commitField = () => setSize(sizeVal.value);
  sizeVal.addEventListener('change', commitField);
  sizeVal.addEventListener('keydown', (e) => {
    e.stopPropagation();
    if (e.key === 'Enter') { commitField(); sizeVal.blur(); }
  });
  opacity.addEventListener('input', () => setOpacity(opacity.value));
  opacity.addEventListener('change', () => { if (state.tool === 'brush') saveBrushes(); });
  stab.addEventListener('change', () => {
    if (!paint.brush) return;
    paint.brush.stab = stab.value === 'global' ? 'global' : Number(stab.value);
    saveBrushes();
  });
  aa.addEventListener('change', () => {
    if (!paint.brush) return;
    paint.brush.aa = aa.value;
    saveBrushes();
    emit('brush');
  });
}

// Fills the Brush Size panel: a grid of preset buttons with their dots.
function buildSizePresets(body) {
  const grid = el('div', { id: 'sizePresets', className: 'size-presets' });
  for (const s of SIZE_PRESETS) {
    const b = el('button', { type: 'button', className: 'size-preset', title: `${s} px` });
    b.dataset.size = String(s);
    const dot = el('span', { className: 'size-dot' });
    const dia = presetDot(s);
    dot.style.width = `${dia}px`;
    dot.style.height = `${dia}px`;
    const num = el('span', { className: 'size-num', textContent: String(s) });
    b.append(dot, num);
    b.addEventListener('click', () => setSize(s));
    grid.append(b);
  }
  body.append(grid);
}

// Builds and binds the size and opacity controls once.
export function bindSliders() {
  if ($('sizeSlider')) return;
  const control = globalThis.document.querySelector('#brushControlPanel .pbody');
  const sizes = globalThis.document.querySelector('#brushSizePanel .pbody');
  if (control) buildBrushControl(control);
  if (sizes) buildSizePresets(sizes);
  syncSizeUI();
}

// Sets the current tool's size (1 when not a number or 0, clamped to 0.5..1000).
export function setSize(s) {
  const size = parseSize(s);
  ts().size = size;
  syncSizeUI();
  if (state.tool === 'brush') {
    saveBrushes();
    emit('brush');
  }
  drawOverlay();
}

// Sets the current tool's opacity (percent 1..100).
export function setOpacity(v) {
  const n = Math.round(Number(v));
  ts().opacity = Math.max(1, Math.min(100, Number.isFinite(n) ? n : 100));
  syncSizeUI();
}

// Puts the current size and opacity into the controls and marks the equal preset.
export function syncSizeUI() {
  const t = ts();
  const slider = $('sizeSlider');
  const field = $('sizeVal');
  if (slider) slider.value = String(sizeToSlider(t.size));
  if (field) field.value = String(t.size);
  const op = $('opacitySlider');
  if (op) op.value = String(t.opacity);
  const opv = $('opacityVal');
  if (opv) opv.textContent = `${t.opacity}%`;
  for (const b of globalThis.document.querySelectorAll('#sizePresets .size-preset')) {
    b.classList.toggle('on', Number(b.dataset.size) === Number(t.size));
  }
}

// Shows the selected preset's stabilizer and anti-aliasing choices.
export function syncBrushControl() {
  const b = paint.brush;
  const stab = $('brushStab');
  const aa = $('brushAA');
  if (stab) stab.value = b && b.stab !== undefined && b.stab !== 'global' ? String(b.stab) : 'global';
  if (aa) aa.value = b && (b.aa === 'on' || b.aa === 'off') ? b.aa : 'global';
}

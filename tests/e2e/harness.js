// The page harness of the browser tests: what a person does (a new document
// through the New canvas dialog, a tool by its button, a menu by its path of
// labels, a form field by typing or choosing, a drag with the mouse) and what
// a test reads back (document state, layer and selection pixels, the toast).
// Actions go through the page's controls; the test handle (window.__ombrel)
// is used here only to read state.

import { plainBytes } from './helpers.js';

// Waits for n display frames (renders and the studio's settling fit happen on frames).
export function nextFrames(page, n = 2) {
  return page.evaluate((n) => new Promise((resolve) => {
    const step = (k) => (k ? requestAnimationFrame(() => step(k - 1)) : resolve());
    step(n);
  }), n);
}

// The document tab's save label, once it shows the save state last set (the
// tab follows a change after the frame being drawn is on screen).
export async function saveLabel(page) {
  await page.waitForFunction(() => document.getElementById('saveState').textContent === window.__ombrel.documentOps.saveState());
  return page.textContent('#saveState');
}

// The open project as the workflow sees it: its name, the name it is stored
// under, the dirty mark, the name field, whether the studio shows, and the
// tab's save label.
export async function projectState(page) {
  const label = await saveLabel(page);
  return {
    label,
    ...await readState(page, (o) => {
      const { state } = o.state;
      return {
        name: state.doc?.name ?? null,
        savedName: state.doc ? state.doc.savedName : undefined,
        dirty: state.dirty,
        field: document.getElementById('projName').value,
        studio: !document.getElementById('studio').classList.contains('hidden'),
      };
    }),
  };
}

// Runs fn(handle, arg) in the page and returns its result: reading state only.
export function readState(page, fn, arg) {
  return page.evaluate(({ src, arg }) => {
    // eslint-disable-next-line no-new-func
    return new Function('o', 'arg', `return (${src})(o, arg);`)(window.__ombrel, arg);
  }, { src: fn.toString(), arg });
}

// The open document as plain data: size, name, layers (name, id, visible,
// opacity, blend, clip, lock), active index, tool, colours, dirty mark.
export function docState(page) {
  return readState(page, (o) => {
    const s = o.state.state;
    const d = s.doc;
    return {
      name: d?.name ?? null,
      width: d?.width ?? 0,
      height: d?.height ?? 0,
      active: d?.active ?? -1,
      layers: d ? d.layers.map((l) => ({
        id: l.id, name: l.name, visible: l.visible, opacity: l.opacity, blend: l.blend,
        clip: !!l.clip, alphaLock: !!l.alphaLock, lock: !!l.lock,
      })) : [],
      tool: s.tool,
      color: s.color,
      bgColor: s.bgColor,
      dirty: s.dirty,
      undo: o.state.hist.undo.length,
      redo: o.state.hist.redo.length,
    };
  });
}

// The studio is showing (not the gallery).
function studioShown(page) {
  return page.evaluate(() => !document.getElementById('studio').classList.contains('hidden'));
}

// Sets a form field as a person does: types into text and number fields,
// ticks or clears a check box, picks a colour, and chooses a drop-down entry
// by its value with the arrow keys on the drop-down's own button. The field
// is a selector or a locator.
export async function setField(page, field, value) {
  const loc = typeof field === 'string' ? page.locator(field) : field;
  // One look at the field: its kind, the arrow presses a drop-down needs, and
  // for a colour well or slider the value set at once (they have no text to
  // type), with the events a choice sends.
  const { kind, steps } = await loc.evaluate((el, v) => {
    if (el.tagName === 'SELECT') {
      const options = [...el.options];
      const want = options.findIndex((o) => o.value === String(v));
      if (want < 0) throw new Error(`No option ${v} in ${el.id}`);
      const choosable = (o) => !o.disabled && !o.hidden && !(o.parentElement.tagName === 'OPTGROUP' && o.parentElement.disabled);
      if (!choosable(options[want])) throw new Error(`Option ${v} of ${el.id} cannot be chosen`);
      // The arrow presses from the option shown to the one wanted: each
      // goes to the next option that can be chosen.
      const from = el.selectedIndex;
      const between = options.slice(Math.min(from, want) + 1, Math.max(from, want) + 1).filter(choosable).length;
      return { kind: 'select', steps: want >= from ? between : -between };
    }
    if (el.type === 'color' || el.type === 'range') {
      el.value = String(v);
      el.dispatchEvent(new Event('input', { bubbles: true }));
      el.dispatchEvent(new Event('change', { bubbles: true }));
    }
    return { kind: el.type };
  }, value);
  if (kind === 'checkbox') {
    await loc.setChecked(Boolean(value));
  } else if (kind === 'select') {
    // The gel button stands right after its hidden select. With the focus
    // on it, each arrow key chooses the next or previous option at once:
    // the same choice as through its pop-up list, without drawing the list
    // (opening and closing it cost a fifth of a second of processor time).
    const button = loc.locator('xpath=following-sibling::button[contains(@class, "gsel")][1]');
    if (steps && await button.isDisabled()) throw new Error('The drop-down is disabled');
    if (steps) await button.focus();
    for (let i = 0; i < Math.abs(steps); i++) await page.keyboard.press(steps > 0 ? 'ArrowDown' : 'ArrowUp');
    const chosen = await loc.evaluate((el) => el.value);
    if (chosen !== String(value)) throw new Error(`The drop-down shows ${chosen} after the arrow keys, not ${value}`);
  } else if (kind !== 'color' && kind !== 'range') {
    await loc.fill(String(value));
  }
}

// Makes a new document through the New canvas dialog (the gallery's button,
// or File ▸ New… in the studio, not keeping the document it leaves) and waits until the studio shows it. Sides of
// at most 128 px choose the Dot pen, as they do for the artist.
export async function newDoc(page, { name = 'Test', width = 200, height = 120, bg = '#ffffff' } = {}) {
  if (await studioShown(page)) await page.keyboard.press('Control+n');
  else await page.click('#newBtn');
  // Leaving an unsaved document asks first: the test does not keep it.
  const leave = await page.waitForFunction(() => (document.getElementById('leaveDialog').open ? 'leave'
    : document.getElementById('newDialog').open && 'new'));
  if (await leave.jsonValue() === 'leave') {
    await page.click('#leaveDiscard');
    await page.waitForFunction(() => document.getElementById('newDialog').open);
  }
  // The dialog keeps the last choices: a field that holds the value already is left as it is.
  const wanted = { newName: name, newW: width, newH: height, newBg: bg };
  const held = await page.evaluate((ids) => ids.map((id) => document.getElementById(id).value), Object.keys(wanted));
  for (const [i, [id, value]] of Object.entries(wanted).entries()) {
    if (held[i] !== String(value)) await setField(page, `#${id}`, value);
  }
  await page.click('#newCreate');
  await page.waitForFunction(({ name, width, height }) => {
    const d = window.__ombrel.state.state.doc;
    return d && d.name === name && d.width === width && d.height === height
      && !document.getElementById('studio').classList.contains('hidden');
  }, { name, width, height });
  await nextFrames(page, 2);
}

// The client position of document (0, 0) and the view's scale, read from
// the shown canvas (after `frames` display frames).
export function docOrigin(page, frames = 0) {
  return page.evaluate(async (frames) => {
    for (let i = 0; i < frames; i++) await new Promise((resolve) => requestAnimationFrame(resolve));
    const r = document.getElementById('view').getBoundingClientRect();
    const d = window.__ombrel.state.state.doc;
    return { x: r.left, y: r.top, scale: r.width / d.width };
  }, frames);
}

// Shows the document at 100 % (View ▸ Actual pixels, Ctrl+1) with its
// top-left on a whole screen pixel, and returns the client position of
// document (0, 0). Moving the view by a fraction of a pixel is not something
// the artist can do precisely, so a half-pixel centring is taken out with the
// Hand tool's one-pixel drag instead.
export async function actualPixels(page) {
  await page.keyboard.press('Control+1');
  await page.waitForFunction(() => document.getElementById('stZoom').textContent.startsWith('100'));
  return docOrigin(page, 1);
}

// A new document at 100 %: studio(page, w, h[, bg]) returns where document (0, 0) is on screen.
export async function studio(page, width, height, bg = 'transparent', name = 'Test') {
  await newDoc(page, { name, width, height, bg });
  return actualPixels(page);
}

// Chooses a tool by clicking its button in the tool column.
export async function chooseTool(page, id) {
  await page.click(`#tools .tool-btn[data-tool="${id}"]`);
  await page.waitForFunction((id) => window.__ombrel.state.state.tool === id, id);
}

// Chooses the main colour by typing its hex code into the Colour panel's field.
export async function chooseColour(page, hex) {
  await page.fill('#hexField', hex);
  await page.press('#hexField', 'Enter');
  await page.waitForFunction((hex) => window.__ombrel.state.state.color === hex, hex.toLowerCase());
}

// Sets the current tool's size by typing it into the Brush Control's size field.
export async function chooseSize(page, px) {
  await page.fill('#sizeVal', String(px));
  await page.press('#sizeVal', 'Enter');
  await page.waitForFunction((px) => {
    const o = window.__ombrel.state;
    const settings = o.state.tool === 'brush' && o.paint.brush ? o.paint.brush : o.toolSettings[o.state.tool];
    return settings?.size === px;
  }, px);
}

// Chooses a snap mode by its toolbar button ("off", "parallel", "circle", ...).
export async function chooseSnap(page, mode) {
  await page.click(`#snapIcons button[data-snap="${mode}"]`);
  await page.waitForFunction((mode) => window.__ombrel.state.paint.snap === mode, mode);
}

// Sets one of the current tool's options in the toolbar (its data-opt key):
// a switch by its value, a check box on or off, a slider to a number.
export async function toolOption(page, key, value) {
  const el = page.locator(`#toolOptions [data-opt="${key}"]`);
  if (await el.evaluate((e) => e.classList.contains('seg'))) await el.locator(`button[data-value="${value}"]`).click();
  else await setField(page, el, value);
}

// The brush as the Brush Control and toolbar set it: size and opacity of the
// current tool, and the toolbar's stabilizer and "Shape" switch (each only when given).
export async function brushControls(page, { size, opacity, stab, quickShape } = {}) {
  if (size !== undefined) await chooseSize(page, size);
  if (opacity !== undefined) await setField(page, '#opacitySlider', opacity);
  if (stab !== undefined) await setField(page, '#stabilizer', stab);
  if (quickShape !== undefined) await setField(page, '#quickShape', quickShape);
}

// Adds a layer above the active one (the Layer panel's New layer button) and waits until it is there.
export async function addLayer(page) {
  const n = await readState(page, (o) => o.state.state.doc.layers.length);
  await page.click('#layerPanel button[title^="New layer"]');
  await page.waitForFunction((n) => window.__ombrel.state.state.doc.layers.length === n + 1, n);
}

// Makes the layer at index i the active one by clicking its row in the Layer panel.
export async function chooseLayer(page, i) {
  await page.click(`#layerList .layer-row[data-i="${i}"] .layer-name`);
  await page.waitForFunction((i) => window.__ombrel.state.state.doc.active === i, i);
}

// Paints a rectangle [x, y, w, h] of the active layer (the whole layer when
// rect is null) in the colour hex (the main colour as it is when hex is
// null) as a person does: a rectangle selection, a click with Fill
// selection, then Deselect. Leaves the Fill selection tool on.
export async function fillRect(page, at, hex, rect = null) {
  if (hex) await chooseColour(page, hex);
  if (rect) {
    const [x, y, w, h] = rect;
    await chooseTool(page, 'select');
    await page.click('[data-opt="selMode"] button[data-value="rect"]');
    await drag(page, at, [x, y], [x + w, y + h]);
  }
  const entries = await readState(page, (o) => o.state.hist.undo.length);
  await chooseTool(page, 'fillsel');
  await page.mouse.click(at.x + 1, at.y + 1);
  await page.waitForFunction((n) => window.__ombrel.state.hist.undo.length > n, entries);
  if (rect) {
    await page.keyboard.press('Control+d');
    await page.waitForFunction(() => !window.__ombrel.state.state.sel);
  }
}

// A 640 x 400 white document with strokes in three colours on two painted layers, so that
// every panel has something to show (layers, recent colours, the navigator).
export async function paintedStudio(page) {
  const at = await studio(page, 640, 400, '#ffffff', 'Shots');
  await chooseTool(page, 'brush');
  const strokes = [['#e8641c', [120, 200], [320, 220]], ['#1e86e0', [340, 80], [540, 280]], ['#3fc1c9', [100, 320], [560, 340]]];
  for (const [i, [colour, a, b]] of strokes.entries()) {
    if (i === 1) await addLayer(page);
    await chooseColour(page, colour);
    await drag(page, at, a, b, { steps: 12 });
  }
  await page.waitForFunction((colours) => colours.every((c) => window.__ombrel.state.state.recent.includes(c)),
    strokes.map(([c]) => c));
  await nextFrames(page, 2);
}

function escapeRe(text) {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

// The menu row at level whose label is exactly label.
function menuRow(page, level, label) {
  return page.locator(`.menu[data-level="${level}"] .mi`)
    .filter({ has: page.locator('.ml', { hasText: new RegExp(`^${escapeRe(label)}$`) }) }).first();
}

// Runs a menu entry by its path of labels: the bar's menu title, then the
// entry, then submenu entries (hovered open on the way).
export async function menuPath(page, menu, ...labels) {
  await page.click(`#menubar [data-menu="${menu}"]`);
  for (let i = 0; i < labels.length; i++) {
    const row = menuRow(page, i, labels[i]);
    if (i < labels.length - 1) await row.hover(); else await row.click();
  }
}

// Waits until the toast shows a text matching re (a RegExp or a plain text it must contain); returns the text.
export async function waitToast(page, re, { timeout = 8000 } = {}) {
  const source = re instanceof RegExp ? re.source : escapeRe(String(re));
  await page.waitForFunction((src) => {
    const t = document.getElementById('toast');
    return t.classList.contains('show') && new RegExp(src).test(t.textContent);
  }, source, { timeout });
  return page.locator('#toast').textContent();
}

// A mouse drag from document point a to b (given the client position `at` of
// document (0, 0) at 100 %) in `steps` moves, with modifier keys held
// throughout: one sequence of mouse events (mouseStroke). The pointer is then
// moved to b once more through Playwright's own mouse, which keeps its idea of
// where the pointer is for the test's later presses and moves.
export async function drag(page, at, a, b, { modifiers = [], steps = 6 } = {}) {
  for (const k of modifiers) await page.keyboard.down(k);
  const points = [a];
  for (let i = 1; i <= steps; i++) points.push([a[0] + ((b[0] - a[0]) * i) / steps, a[1] + ((b[1] - a[1]) * i) / steps]);
  await mouseStroke(page, at, points, { modifiers });
  await page.mouse.move(at.x + b[0], at.y + b[1]);
  for (const k of modifiers) await page.keyboard.up(k);
}

// One input session per page for mouseStroke (opening one is a round trip of its own).
const inputSessions = new WeakMap();
// The input domain's bits for modifier keys held during a stroke.
const MODIFIER_BITS = { Alt: 1, Control: 2, Meta: 4, Shift: 8 };

// A mouse stroke through document points [[x, y], ...] (given the client
// position `at` of document (0, 0) at 100 %): the pointer goes to the first
// point, presses, moves through the rest and lets go at the last. The events
// are real mouse events through the browser's input domain, sent one after
// another without waiting for the page to handle each: the page gets them in
// order (several moves to a pointer event when they come faster than its
// frames) and has handled them all once the release is answered. For strokes
// whose timing is not the subject: one round trip instead of one per event.
// Modifier keys named in `modifiers` show as held in the events (the test
// presses the keys themselves).
export async function mouseStroke(page, at, points, { modifiers = [] } = {}) {
  if (!inputSessions.has(page)) inputSessions.set(page, page.context().newCDPSession(page));
  const cdp = await inputSessions.get(page);
  const held = modifiers.reduce((bits, k) => bits | MODIFIER_BITS[k], 0);
  const send = (type, [x, y], buttons) => cdp.send('Input.dispatchMouseEvent', {
    type, x: at.x + x, y: at.y + y, buttons, button: type === 'mouseMoved' && !buttons ? 'none' : 'left',
    clickCount: type === 'mouseMoved' ? 0 : 1, modifiers: held,
  });
  const [first, ...rest] = points;
  await Promise.all([
    send('mouseMoved', first, 0), send('mousePressed', first, 1),
    ...rest.map((p) => send('mouseMoved', p, 1)), send('mouseReleased', points.at(-1), 0),
  ]);
}

// The RGBA pixels of the active layer (or the layer at index i), as {width, height, data}.
export function layerPixels(page, i = null) {
  return readState(page, (o, i) => {
    const layer = i === null ? o.documentOps.active() : o.state.state.doc.layers[i];
    const c = o.documentOps.cv(layer);
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height);
    return { width: d.width, height: d.height, data: d.data };
  }, i).then(plainBytes);
}

// The [r, g, b, a] of one pixel of the layer at index i (the active one when null).
export function layerPixel(page, i, x, y) {
  return readState(page, (o, { i, x, y }) => {
    const layer = i === null ? o.documentOps.active() : o.state.state.doc.layers[i];
    return Array.from(o.documentOps.cv(layer).getContext('2d').getImageData(x, y, 1, 1).data);
  }, { i, x, y });
}

// The alpha of pixel (x, y) in {width, height, data} pixels.
export function alphaAt(px, x, y) {
  return px.data[(y * px.width + x) * 4 + 3];
}

// The selection as mask bytes (1 where the mask's alpha is at least 128); all 0 without one.
export function selBytes(page) {
  return readState(page, (o) => {
    const { doc, sel } = o.state.state;
    const out = new Uint8Array(doc.width * doc.height);
    if (!sel) return out;
    const m = o.selection.selMask();
    const d = m.getContext('2d').getImageData(0, 0, m.width, m.height).data;
    for (let i = 0; i < out.length; i++) out[i] = d[i * 4 + 3] >= 128 ? 1 : 0;
    return out;
  }).then((bytes) => Array.from(bytes));
}

// How many entries of a byte list are set.
export function countSet(bytes) {
  return bytes.reduce((n, v) => n + (v ? 1 : 0), 0);
}

// Goes back to the gallery (the Gallery button), not keeping unsaved changes if asked.
export async function leaveStudio(page) {
  await page.click('#homeBtn');
  const at = await page.waitForFunction(() => (document.getElementById('leaveDialog').open ? 'leave'
    : !document.getElementById('gallery').classList.contains('hidden') && 'gallery'));
  if (await at.jsonValue() === 'leave') await page.click('#leaveDiscard');
  await page.waitForFunction(() => !document.getElementById('gallery').classList.contains('hidden'));
}

// Shows the gallery as the projects folder is now: back from the studio (not
// keeping its changes), or a reload of the page when the gallery shows already.
export async function showGallery(page) {
  if (await page.evaluate(() => document.getElementById('gallery').classList.contains('hidden'))) {
    await leaveStudio(page);
  } else {
    const booted = page.waitForEvent('console', { predicate: (m) => m.text() === 'ombrel: booted' });
    await page.reload();
    await booted;
  }
  await page.waitForFunction(() => !document.getElementById('gallery').classList.contains('hidden')
    && document.querySelector('#projectGrid .card.new'));
}

// Saves through File ▸ Save and waits until the save has ended (it may ask first).
export async function save(page) {
  await menuPath(page, 'File', 'Save');
  await page.waitForFunction(() => !window.__ombrel.state.state.saving);
}

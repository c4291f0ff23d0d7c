// The assistant drawer against the real host and a fake Claude Code: a script
// that OMBREL_CLAUDE_EXE points to, which keeps what it was given and prints
// the JSON result the test chose. Covers the request sent (picture size and
// context), the edit ops on the document, the one history entry per reply,
// the summary line, "Undo this" and the failure bubbles.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after } from 'node:test';
import { e2eSuite } from './helpers.js';
import { studio, fillRect, chooseColour, chooseTool, drag, setField, menuPath } from './harness.js';

const FAKE_DIR = fs.mkdtempSync(path.join(os.tmpdir(), 'ombrel-fake-claude-'));
const FAKE = path.join(FAKE_DIR, 'claude');
fs.writeFileSync(FAKE, `#!/bin/sh
cat > '${FAKE_DIR}/stdin.txt'
cat '${FAKE_DIR}/answer.json'
`, { mode: 0o755 });
after(() => fs.rmSync(FAKE_DIR, { recursive: true, force: true }));

const s = e2eSuite({ host: { env: { OMBREL_CLAUDE_EXE: FAKE } } });

const SVG_NS = 'http://www.w3.org/2000/svg';

// Makes the fake answer with a result text (and is_error) for the next request.
function answer(result, isError = false) {
  fs.writeFileSync(path.join(FAKE_DIR, 'answer.json'), JSON.stringify({ type: 'result', is_error: isError, result, session_id: 'fake-1' }));
}

// A result text with an edit plan in a fenced block, as Claude writes it.
function planText(ops, message = 'Here you go') {
  return 'Sure.\n```json\n' + JSON.stringify({ message, ops }) + '\n```\n';
}

// Opens a w x h document at 100 % (white background and an empty "Layer 1"
// unless bg is "transparent"); returns the client position of document (0, 0).
function newDoc(page, w = 200, h = 100, bg = '#ffffff') {
  return studio(page, w, h, bg, 'Test');
}

// The main colour of a fresh page, which the assistant's fills use.
const START_COLOUR = '#1b2330';

// Types a request into the drawer, presses Enter and waits for the answer to
// be handled; returns the JSON body the page sent to /api/claude.
async function ask(page, text) {
  if (!(await page.locator('#claudeDrawer.open').count())) await page.click('#claudeBtn');
  const mine = await page.locator('#claudeLog .bubble.me').count();
  const sent = page.waitForRequest((r) => r.url().endsWith('/api/claude') && r.method() === 'POST');
  await page.fill('#claudeInput', text);
  await page.press('#claudeInput', 'Enter');
  const req = await sent;
  await page.waitForFunction((n) => document.querySelectorAll('#claudeLog .bubble.me').length === n + 1
    && !window.__ombrel.state.state.claudeBusy && !document.querySelector('#claudeLog .waiting'), mine);
  return req.postDataJSON();
}

// The text of the last assistant or error bubble.
function lastBubble(page) {
  return page.evaluate(() => {
    const all = document.querySelectorAll('#claudeLog .bubble.ai, #claudeLog .bubble.err');
    const b = all[all.length - 1];
    return { kind: b.classList.contains('err') ? 'err' : 'ai', text: b.textContent };
  });
}

// Layer names bottom first, the active index and the undo depth.
function docState(page) {
  return page.evaluate(() => {
    const { state, hist } = window.__ombrel.state;
    return { names: state.doc.layers.map((l) => l.name), active: state.doc.active, undo: hist.undo.length };
  });
}

// The RGBA of a pixel of the named layer.
function layerPixel(page, name, x, y) {
  return page.evaluate(([name, x, y]) => {
    const { state } = window.__ombrel.state;
    const layer = state.doc.layers.find((l) => l.name === name);
    return Array.from(window.__ombrel.documentOps.cv(layer).getContext('2d').getImageData(x, y, 1, 1).data);
  }, [name, x, y]);
}

// Width and height of a PNG data URL.
function pngSize(dataURL) {
  const bytes = Buffer.from(dataURL.replace(/^data:image\/png;base64,/, ''), 'base64');
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

s.test('a request draws an SVG on a new ✦ layer, sends the canvas and context, and one undo takes it back', async (page) => {
  await newDoc(page, 300, 200);
  const svg = `<svg xmlns='${SVG_NS}' width='300' height='200'><rect x='10' y='20' width='50' height='40' fill='#ff0000'/></svg>`;
  answer(planText([{ op: 'draw_svg', svg }], 'Added a red box'));
  const body = await ask(page, 'add a red box please, right at the top left corner');
  assert.deepEqual(pngSize(body.image), [300, 200]);
  assert.equal(body.model, '');
  assert.match(body.chatId, /^[0-9a-f-]{36}$/);
  assert.equal(body.prompt, [
    'CANVAS: 300×200 px (the PNG is scaled to 300×200; transparent areas shown as white).',
    'LAYERS (top to bottom):',
    '- "Layer 1" [ACTIVE]: visible, opacity 100%, blend Normal, content empty',
    '- "Background": visible, opacity 100%, blend Normal, content x 0–300, y 0–200',
    'Brush colour: #1b2330.',
    'Ops without a "layer" go on a NEW layer above the active one.',
    "ARTIST'S REQUEST: add a red box please, right at the top left corner",
  ].join('\n'));
  const stdin = fs.readFileSync(path.join(FAKE_DIR, 'stdin.txt'), 'utf8');
  assert.ok(stdin.startsWith(body.prompt + '\n\nThe current artwork is in the file ./canvas-'));

  // the first 28 characters of the request, its trailing space included
  const AI_NAME = '✦ add a red box please, right ';
  const st = await docState(page);
  assert.deepEqual(st.names, ['Background', 'Layer 1', AI_NAME]);
  assert.equal(st.active, 2);
  assert.equal(st.undo, 1);
  assert.deepEqual(await layerPixel(page, AI_NAME, 30, 30), [255, 0, 0, 255]);
  assert.deepEqual(await layerPixel(page, AI_NAME, 70, 30), [0, 0, 0, 0]);
  const bubble = await lastBubble(page);
  assert.equal(bubble.kind, 'ai');
  assert.equal(bubble.text, 'Added a red box1 change madeUndo this');

  await page.click('#claudeLog .claude-undo');
  assert.deepEqual((await docState(page)).names, ['Background', 'Layer 1']);
  assert.equal(await page.locator('#claudeLog .claude-undo').textContent(), 'Undone');
  assert.ok(await page.locator('#claudeLog .claude-undo').isDisabled());
});

s.test('45 ops carry out 40, and a reply whose ops all fail still leaves one entry', async (page) => {
  await newDoc(page);
  const ops = Array.from({ length: 45 }, (_, i) => ({ op: 'new_layer', name: 'L' + i }));
  answer(planText(ops));
  await ask(page, 'many layers');
  let st = await docState(page);
  assert.equal(st.names.length, 2 + 40);
  assert.equal(st.names.at(-1), 'L39');
  assert.equal(st.undo, 1);
  assert.match((await lastBubble(page)).text, /40 changes made(?!\s·)/);

  const warnings = [];
  page.on('console', (m) => { if (m.type() === 'warning') warnings.push(m.text()); });
  answer(planText([
    { op: 'draw_svg', svg: '<svg><rect' },
    { op: 'sparkle' },
    'not an op',
    { op: 'draw_svg', layer: 'Nowhere', svg: `<svg xmlns='${SVG_NS}'/>` },
    { op: 'filter', css: 'drop-shadow(1px 1px 2px #000)' },
  ], 'Tried'));
  await ask(page, 'broken');
  st = await docState(page);
  assert.equal(st.undo, 2, 'one entry although nothing worked');
  assert.equal(st.names.at(-1), '✦ broken', 'the AI target layer made by the failing draw stays');
  assert.equal((await lastBubble(page)).text, 'Tried0 changes made · 5 skipped' + 'Undo this');
  const warn = warnings.find((w) => w.startsWith('Claude ops skipped:')) || '';
  assert.ok(warn, 'skip reasons go to the console');
  await page.click('#undoBtn');
  st = await docState(page);
  assert.equal(st.names.length, 42, 'undo removes the empty target layer');
});

s.test('new_layer places by below and above, @new and the default land on the newest layer', async (page) => {
  await newDoc(page);
  const red = `<svg xmlns='${SVG_NS}'><rect width='20' height='20' fill='#ff0000'/></svg>`;
  const blue = `<svg xmlns='${SVG_NS}' viewBox='0 0 20 10'><rect x='10' width='10' height='10' fill='#0000ff'/></svg>`;
  answer(planText([
    { op: 'new_layer', name: 'Sky', below: 'layer 1' },
    { op: 'draw_svg', svg: red },
    { op: 'new_layer', name: 'Top', below: 'nothing', above: 'BACKGROUND' },
    { op: 'draw_svg', layer: '@new', svg: blue },
    { op: 'new_layer', name: 'Both', below: 'Layer 1', above: 'Background' },
    { op: 'new_layer' },
  ]));
  await ask(page, 'layers');
  const st = await docState(page);
  assert.deepEqual(st.names, ['Background', 'Top', 'Sky', 'Both', 'Layer 1', 'Claude layer']);
  assert.equal(st.active, 5);
  assert.deepEqual(await layerPixel(page, 'Sky', 5, 5), [255, 0, 0, 255]);
  // the viewBox 0 0 20 10 is stretched over 200 x 100: its right half is blue
  assert.deepEqual(await layerPixel(page, 'Top', 150, 50), [0, 0, 255, 255]);
  assert.deepEqual(await layerPixel(page, 'Top', 50, 50), [0, 0, 0, 0]);
  assert.equal(st.undo, 1);
});

s.test('set_layer, delete_layer, filter and set_color: what counts and what is skipped', async (page) => {
  const at = await newDoc(page, 200, 100, 'transparent');
  await fillRect(page, at, '#c86432', [0, 0, 100, 100]);
  await chooseColour(page, START_COLOUR);
  answer(planText([
    { op: 'set_layer', opacity: 0.5 },
    { op: 'delete_layer', layer: 'Layer 1' },
    { op: 'filter', layer: 'Layer 1', css: 'drop-shadow(1px 1px 2px #000)' },
    { op: 'set_color', color: 'red' },
    { op: 'filter', layer: 'layer 1', css: 'grayscale(1)' },
    { op: 'filter', layer: 'Layer 1', css: 'sparkle(2)' },
    { op: 'set_layer', layer: 'LAYER 1', opacity: 3, blend: 'multiply', visible: false, rename: 'x'.repeat(70) },
  ]));
  await ask(page, 'tweak');
  const out = await page.evaluate(() => {
    const { state } = window.__ombrel.state;
    const l = state.doc.layers[0];
    return { n: state.doc.layers.length, color: state.color, l: { ...l } };
  });
  assert.equal(out.n, 1);
  assert.equal(out.color, START_COLOUR, 'a colour name changes nothing');
  assert.equal(out.l.opacity, 1);
  assert.equal(out.l.blend, 'multiply');
  assert.equal(out.l.visible, false);
  assert.equal(out.l.name, 'x'.repeat(60));
  assert.deepEqual(await layerPixel(page, 'x'.repeat(60), 10, 10), [118, 118, 118, 255]);
  assert.deepEqual(await layerPixel(page, 'x'.repeat(60), 150, 10), [0, 0, 0, 0]);
  assert.match((await lastBubble(page)).text, /4 changes made · 3 skipped/);

  answer(planText([{ op: 'set_color', color: '#00AA11' }, { op: 'set_layer', layer: 'Nope' }]));
  await ask(page, 'colour');
  assert.equal(await page.evaluate(() => window.__ombrel.state.state.color), '#00aa11');
});

s.test('transform: scale 0 keeps the size, rotate 90 turns clockwise, the whole layer even with a selection', async (page) => {
  const at = await newDoc(page, 200, 100, 'transparent');
  await fillRect(page, at, '#00ff00', [120, 40, 20, 10]);
  await chooseColour(page, START_COLOUR);
  await chooseTool(page, 'select');
  await drag(page, at, [0, 0], [10, 10]);
  await page.waitForFunction(() => window.__ombrel.state.state.sel);
  await page.click('#claudeBtn');
  await page.check('#aiSelection');
  answer(planText([{ op: 'transform', layer: 'Layer 1', scale: 0, rotate: 90 }]));
  const body = await ask(page, 'turn it');
  assert.match(body.prompt, /\nSELECTION: the artist selected x 0–10, y 0–10\. Only change things inside it\.\n/);
  // x 120..140, y 40..50 about the centre (100, 50) turned clockwise: x 100..110, y 70..90
  assert.deepEqual(await layerPixel(page, 'Layer 1', 105, 80), [0, 255, 0, 255]);
  assert.deepEqual(await layerPixel(page, 'Layer 1', 130, 45), [0, 0, 0, 0]);
  assert.deepEqual(await layerPixel(page, 'Layer 1', 111, 80), [0, 0, 0, 0]);

  // a fill with the selection clip stays inside the selection
  answer(planText([{ op: 'fill', layer: 'Layer 1', color: '#0000ff' }, { op: 'clear', layer: 'Layer 1' }, { op: 'fill' }]));
  await ask(page, 'fill');
  assert.deepEqual(await layerPixel(page, 'Layer 1', 5, 5), [0, 0, 0, 0]);
  assert.deepEqual(await layerPixel(page, 'Layer 1', 105, 80), [0, 255, 0, 255]);
  assert.deepEqual(await layerPixel(page, '✦ fill', 5, 5), [0x1b, 0x23, 0x30, 255], `the main colour ${START_COLOUR}`);
  assert.deepEqual(await layerPixel(page, '✦ fill', 50, 50), [0, 0, 0, 0]);
});

s.test('an SVG with a script and event attributes draws without running them', async (page) => {
  await newDoc(page);
  const svg = `<svg xmlns='${SVG_NS}' xmlns:xlink='http://www.w3.org/1999/xlink' onload='window.top.__pwned = 1'>`
    + `<script>window.top.__pwned = 2</script>`
    + `<rect width='50' height='50' fill='#00ff00' onload='window.top.__pwned = 3'/>`
    + `<foreignObject width='200' height='100'><div xmlns='http://www.w3.org/1999/xhtml'>x</div></foreignObject>`
    + `<image href='http://127.0.0.1:1/x.png' width='10' height='10'/>`
    + `<a href='javascript:alert(1)'><rect x='60' width='10' height='10'/></a>`
    + `</svg>`;
  answer(planText([{ op: 'draw_svg', layer: 'Layer 1', svg }]));
  await ask(page, 'script');
  assert.equal(await page.evaluate(() => window.__pwned), undefined);
  assert.deepEqual(await layerPixel(page, 'Layer 1', 20, 20), [0, 255, 0, 255]);
  assert.deepEqual(await layerPixel(page, 'Layer 1', 65, 5), [0, 0, 0, 0], 'the link and what it holds are gone');
  assert.match((await lastBubble(page)).text, /^Here you go1 change made/);
});

s.test('"Undo this" after a later change refuses; an empty ops list shows only the message', async (page) => {
  await newDoc(page);
  answer(planText([{ op: 'fill', layer: 'Layer 1', color: '#ff0000' }]));
  await ask(page, 'red');
  // a later change: Layer ▸ Clear empties the filled layer (the drawer covers the Layer panel)
  await menuPath(page, 'Layer', 'Clear');
  await page.waitForFunction(() => window.__ombrel.state.hist.undo.length === 2);
  await page.click('#claudeLog .claude-undo');
  await page.waitForFunction(() => document.getElementById('toast').textContent === "You've changed things since — use the Undo button to step back");
  assert.equal((await docState(page)).undo, 2);
  assert.equal(await page.locator('#claudeLog .claude-undo').textContent(), 'Undo this');

  answer(planText([], 'Looks great — try more contrast.'));
  await ask(page, 'feedback?');
  const b = await lastBubble(page);
  assert.equal(b.text, 'Looks great — try more contrast.');
  assert.equal((await docState(page)).undo, 2);
  answer('No JSON here, just words {like this}.');
  await ask(page, 'words');
  assert.equal((await lastBubble(page)).text, 'No JSON here, just words {like this}.');
});

s.test('not logged in shows the connect box; an error result shows its text; a big canvas is sent at 1024', async (page) => {
  await newDoc(page, 2048, 1024);
  await page.click('#claudeBtn');
  await page.waitForFunction(() => document.getElementById('claudeStatus').textContent === 'uses your Claude plan');
  assert.ok(await page.locator('#claudeConnect').isHidden());
  answer('Not logged in · Please run /login', true);
  const body = await ask(page, 'hello');
  assert.deepEqual(pngSize(body.image), [1024, 512]);
  assert.ok(body.prompt.startsWith('CANVAS: 2048×1024 px (the PNG is scaled to 1024×512;'));
  const b = await lastBubble(page);
  assert.equal(b.kind, 'err');
  assert.equal(b.text, "Claude Code isn't logged in to your Claude plan yet. Click \u201cConnect my Claude plan\u201d to log in once.");
  assert.ok(await page.locator('#claudeConnect').isVisible());

  answer('Claude ran out of turns', true);
  await ask(page, 'again');
  assert.deepEqual(await lastBubble(page), { kind: 'err', text: 'Claude ran out of turns' });
  assert.ok(await page.locator('#claudeConnect').isVisible(), 'only an ok answer hides the box');
  answer(planText([]));
  await ask(page, 'ok now');
  assert.ok(await page.locator('#claudeConnect').isHidden());
});

s.test('the request box: Shift+Enter breaks the line, the model is sent, New chat starts over', async (page) => {
  await newDoc(page);
  await page.click('#claudeBtn');
  await page.waitForFunction(() => document.activeElement?.id === 'claudeInput');
  await page.keyboard.type('one');
  await page.keyboard.press('Shift+Enter');
  await page.keyboard.type('two');
  assert.equal(await page.inputValue('#claudeInput'), 'one\ntwo');
  assert.equal(await page.locator('#claudeLog .bubble.me').count(), 0);
  await setField(page, '#aiModel', 'haiku');
  await page.click('#claudeInput');
  answer(planText([], 'ok'));
  const sent = page.waitForRequest((r) => r.url().endsWith('/api/claude') && r.method() === 'POST');
  await page.keyboard.press('Enter');
  const body = (await sent).postDataJSON();
  assert.equal(body.model, 'haiku');
  assert.ok(body.prompt.endsWith("ARTIST'S REQUEST: one\ntwo"));
  assert.equal(await page.inputValue('#claudeInput'), '');
  await page.waitForFunction(() => !window.__ombrel.state.state.claudeBusy);
  const first = body.chatId;
  await page.click('#claudeNewChat');
  assert.equal(await page.locator('#claudeLog .bubble').count(), 1);
  answer(planText([], 'ok'));
  const again = await ask(page, 'next');
  assert.notEqual(again.chatId, first);
  // the ready-made requests send their own text
  assert.equal(await page.locator('#quickPrompts button').count(), 7);
  const q = page.waitForRequest((r) => r.url().endsWith('/api/claude') && r.method() === 'POST');
  await page.click('#quickPrompts button >> text=Add sparkles and glow');
  assert.ok((await q).postDataJSON().prompt.endsWith("ARTIST'S REQUEST: Add sparkles and glow"));
  await page.waitForFunction(() => !window.__ombrel.state.state.claudeBusy);
});

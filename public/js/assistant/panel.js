// The assistant drawer: status chip, connect box, chat log, options, ready-made
// requests and the request box; sending a request with the picture and the
// context text, and handling Claude's answer.
import { state, hist } from '../state.js';
import { on } from '../core/signals.js';
import { api, postJSON } from '../core/api.js';
import { toast } from '../core/toast.js';
import { flatten } from '../core/render.js';
import { undo } from '../core/history.js';
import { newCanvas } from '../core/canvas.js';
import { applyClaudeOps, layerBBox } from './edit-ops.js';
import { parseClaude, contextText, pictureSize, summaryText } from './plan.js';

// The ready-made requests, in the order the drawer shows them.
export const QUICK_PROMPTS = [
  'Add a soft background that suits my drawing',
  'Add shading and highlights',
  'Make the colours moodier',
  'Add a sunset sky behind everything',
  'Add sparkles and glow',
  'Give me honest feedback on my drawing',
  'What should I draw next to improve?',
];

const GREETING = 'Hi! I can see your canvas. Ask me to add things, recolour, shade, or give feedback. My changes go on a new layer, and you can undo them like any other step.';
const REFUSE_UNDO = "You've changed things since — use the Undo button to step back";

// An element of the page by id.
function $(id) {
  return globalThis.document.getElementById(id);
}

// A fresh random chat id (a UUID).
export function newChatId() {
  const c = globalThis.crypto;
  if (c && typeof c.randomUUID === 'function') return c.randomUUID();
  const b = c.getRandomValues(new Uint8Array(16));
  b[6] = (b[6] & 0x0f) | 0x40;
  b[8] = (b[8] & 0x3f) | 0x80;
  const h = Array.from(b, (x) => x.toString(16).padStart(2, '0')).join('');
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-${h.slice(12, 16)}-${h.slice(16, 20)}-${h.slice(20)}`;
}

// Appends a chat bubble ("me", "ai" or "err") with plain text and an optional
// element under it; scrolls the log to its end and returns the bubble.
export function addMsg(kind, text, extra) {
  const log = $('claudeLog');
  const b = globalThis.document.createElement('div');
  b.className = 'bubble ' + kind;
  b.textContent = String(text ?? '');
  if (extra) b.appendChild(extra);
  const first = !log.firstChild;
  log.appendChild(b);
  // A log's first bubble shows without scrolling; asking for the log's
  // height would lay the page out at once (the greeting comes at every new
  // document, while the studio is being built).
  if (!first) log.scrollTop = log.scrollHeight;
  return b;
}

// Adds the greeting bubble.
export function claudeHello() {
  addMsg('ai', GREETING);
}

// A new conversation: a new chat id, an empty log and the greeting.
export function newConversation() {
  state.chatId = newChatId();
  const log = $('claudeLog');
  if (log) {
    log.textContent = '';
    claudeHello();
  }
}

// Shows or hides the connect box.
function showConnect(on) {
  $('claudeConnect')?.classList.toggle('hidden', !on);
}

// Asks whether Claude Code is there and shows it in the chip; a failed
// request leaves "checking…".
export async function claudeStatus() {
  const chip = $('claudeStatus');
  try {
    const r = await api('/api/claude/status');
    const found = Boolean(r && r.found === true);
    chip.textContent = found ? 'uses your Claude plan' : 'Claude Code not found';
    chip.classList.toggle('ok', found);
    chip.classList.toggle('bad', !found);
    if (!found) showConnect(true);
  } catch {
    // the chip keeps "checking…"
  }
}

// Opens the drawer and puts the focus into the request box.
export function openClaude() {
  $('claudeDrawer')?.classList.add('open');
  $('claudeInput')?.focus();
}

// Closes the drawer; the conversation stays.
export function closeClaude() {
  $('claudeDrawer')?.classList.remove('open');
}

// Opens the drawer when it is closed and closes it when it is open.
export function toggleClaude() {
  if ($('claudeDrawer')?.classList.contains('open')) closeClaude();
  else openClaude();
}

// The picture of the canvas as a PNG data URL: the composite over white,
// longer side at most 1024 pixels.
export function canvasPicture() {
  const doc = state.doc;
  const { w, h } = pictureSize(doc.width, doc.height);
  const c = newCanvas(w, h);
  const ctx = c.getContext('2d');
  ctx.fillStyle = '#ffffff';
  ctx.fillRect(0, 0, w, h);
  ctx.imageSmoothingQuality = 'high';
  ctx.drawImage(flatten(), 0, 0, w, h);
  return { url: c.toDataURL('image/png'), w, h };
}

// The context text for a request about the open document.
export function buildContext(request, useSelection, pic) {
  const doc = state.doc;
  const layers = [];
  for (let i = doc.layers.length - 1; i >= 0; i--) {
    const l = doc.layers[i];
    layers.push({ name: l.name, active: i === doc.active, visible: l.visible, opacity: l.opacity, blend: l.blend, box: layerBBox(l) });
  }
  const sel = useSelection ? { x: state.sel.x, y: state.sel.y, w: state.sel.w, h: state.sel.h } : null;
  return contextText({
    width: doc.width, height: doc.height, picW: pic.w, picH: pic.h, layers,
    color: String(state.color).toLowerCase(), sel, newLayer: $('aiNewLayer')?.checked ?? true, request,
  });
}

// The summary line and the "Undo this" button under a reply that changed things.
function undoLine(result) {
  const d = globalThis.document;
  const line = d.createElement('div');
  line.className = 'claude-summary';
  const label = d.createElement('span');
  label.textContent = summaryText(result.done, result.skipped.length);
  const btn = d.createElement('button');
  btn.type = 'button';
  btn.className = 'btn small claude-undo';
  btn.textContent = 'Undo this';
  btn.addEventListener('click', () => {
    if (hist.undo[hist.undo.length - 1] !== result.entry) {
      toast(REFUSE_UNDO);
      return;
    }
    undo();
    btn.disabled = true;
    btn.textContent = 'Undone';
  });
  line.append(label, btn);
  return line;
}

// Handles an answer of /api/claude for the request text.
async function handleReply(reply, text, useSelection) {
  if (!reply || reply.ok !== true) {
    addMsg('err', reply && reply.error ? reply.error : 'Claude ran into a problem.');
    if (reply && reply.needsLogin === true) showConnect(true);
    return;
  }
  showConnect(false);
  const plan = parseClaude(reply.text);
  if (!plan) {
    addMsg('ai', String(reply.text ?? ''));
    return;
  }
  const message = plan.message !== undefined && plan.message !== null && plan.message !== '' ? String(plan.message) : 'Done!';
  if (Array.isArray(plan.ops) && plan.ops.length) {
    const result = await applyClaudeOps(plan.ops, text, useSelection);
    addMsg('ai', message, undoLine(result));
  } else {
    addMsg('ai', message);
  }
}

// Sends one request with the picture and the context text and handles the answer.
export async function sendToClaude(text) {
  if (state.claudeBusy || !String(text ?? '').trim() || !state.doc) return;
  state.claudeBusy = true;
  const send = $('claudeSend');
  if (send) send.disabled = true;
  addMsg('me', text);
  const waiting = addMsg('waiting', 'Claude is looking at your canvas…');
  try {
    const pic = canvasPicture();
    const useSelection = Boolean($('aiSelection')?.checked && state.sel);
    const prompt = buildContext(text, useSelection, pic);
    const reply = await postJSON('/api/claude', { chatId: state.chatId, prompt, image: pic.url, model: $('aiModel')?.value ?? '' });
    waiting.remove();
    await handleReply(reply, text, useSelection);
  } catch (err) {
    waiting.remove();
    addMsg('err', 'Something went wrong: ' + (err && err.message ? err.message : String(err)));
  } finally {
    state.claudeBusy = false;
    if (send) send.disabled = false;
  }
}

// Sends what the request box holds and empties it.
function sendBox() {
  const input = $('claudeInput');
  if (state.claudeBusy) return;
  const text = input.value;
  if (!text.trim()) return;
  input.value = '';
  sendToClaude(text);
}

// Keys typed in the request box never reach the page's shortcuts; Enter
// without Shift sends. Runs first, in the window's capture phase.
function onKeyCapture(e) {
  const input = $('claudeInput');
  if (!input || e.target !== input) return;
  e.stopPropagation();
  if (e.type === 'keydown' && e.key === 'Enter' && !e.shiftKey && !e.isComposing) {
    e.preventDefault();
    sendBox();
  }
}

// Asks the backend to open the login window.
async function connectPlan() {
  try {
    await postJSON('/api/claude/login', {});
    toast('A login window opened — type /login there', 5000);
  } catch (err) {
    toast(err && err.message ? err.message : String(err), 5000);
  }
}

// Wires the drawer once and asks for the status.
export function bindClaude() {
  const d = globalThis.document;
  if (!$('claudeDrawer') || !$('claudeLog')) return;
  if (!state.chatId) state.chatId = newChatId();
  on('studio', newConversation);
  const btn = $('claudeBtn');
  if (btn) {
    btn.title = 'Ask Claude to change your art';
    btn.addEventListener('click', toggleClaude);
  }
  $('claudeClose').addEventListener('click', closeClaude);
  $('claudeNewChat').addEventListener('click', newConversation);
  $('claudeLoginBtn').addEventListener('click', connectPlan);
  const quick = $('quickPrompts');
  for (const p of QUICK_PROMPTS) {
    const b = d.createElement('button');
    b.type = 'button';
    b.className = 'btn small';
    b.textContent = p;
    b.addEventListener('click', () => sendToClaude(p));
    quick.appendChild(b);
  }
  $('claudeForm').addEventListener('submit', (e) => {
    e.preventDefault();
    sendBox();
  });
  for (const type of ['keydown', 'keyup', 'keypress']) globalThis.addEventListener(type, onKeyCapture, true);
  claudeHello();
  claudeStatus();
}

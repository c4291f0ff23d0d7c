// The page's side of the desktop program: a loop that waits on the host for
// desktop events and handles them — a request to close the window (answered
// through the Leave dialog) and project files opened from the desktop.
import { state } from '../state.js';
import { setSaveState } from '../core/document.js';
import { loadDocData, readProjectFile, loadReadProject } from '../core/project.js';
import { toast } from '../core/toast.js';
import { confirmLeave } from './leave-dialog.js';
import { nameFolderButton } from './settings-dialog.js';

const EVT_KEY = 'ombrel.evt';  // session storage: the last event id handled
const RETRY_WAIT = 1000;       // ms before asking again after a failed poll
export const OTHER_FOLDER_LABEL = '• from another folder: Save keeps a copy in your projects folder';

// Open-file events wait here for the one before them to finish.
let fileChain = Promise.resolve();
// A close request is being handled.
let closing = false;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The last handled event id kept for this window's session (0 when none).
function storedAfter() {
  try {
    const n = Number(sessionStorage.getItem(EVT_KEY));
    return Number.isFinite(n) && n > 0 ? n : 0;
  } catch {
    return 0;
  }
}

// Remembers the last handled event id for this window's session.
function storeAfter(after) {
  try {
    sessionStorage.setItem(EVT_KEY, String(after));
  } catch {
    // without session storage a reload may offer an event again
  }
}

// POSTs to a desktop route without a body; failures are ignored.
function plainPost(url) {
  return fetch(url, { method: 'POST' }).catch(() => null);
}

// A close request: acknowledged at once by its event id (the host holds
// the window for that request only); then, unless one is being handled or
// the Leave dialog is open, the leave question decides whether to close.
export async function handleCloseRequest(ev) {
  plainPost('/api/app/ack?id=' + encodeURIComponent(Number(ev?.id) || 0));
  if (closing || document.getElementById('leaveDialog')?.open) return;
  closing = true;
  try {
    if (await confirmLeave()) await plainPost('/api/app/close-now');
  } finally {
    closing = false;
  }
}

// Opens one file handed over by the desktop, after the leave question.
async function openDesktopFile(ev) {
  const name = String(ev.name ?? '');
  try {
    if (!(await confirmLeave())) return;
    const url = '/api/app/file?path=' + encodeURIComponent(ev.path);
    const savedName = ev.inFolder ? name : null;
    // in parts where a worker can read it, as a stored project opens
    const read = await readProjectFile('/api/app/file/parts?path=' + encodeURIComponent(ev.path));
    if (read) await loadReadProject(read, name, savedName);
    else await loadDocData(await (await fetch(url)).json(), name, savedName);
    if (!ev.inFolder) {
      state.dirty = false;
      setSaveState(OTHER_FOLDER_LABEL);
    }
    toast('Opened ' + name, 1500);
  } catch (err) {
    toast(`Couldn't open ${name}: ` + (err?.message || err), 5000);
  }
}

// Starts handling one event without waiting for it; open-file events run one after another.
function dispatch(ev) {
  if (ev.type === 'close-request') {
    handleCloseRequest(ev);
  } else if (ev.type === 'open-file') {
    fileChain = fileChain.then(() => openDesktopFile(ev));
  }
}

// The desktop event loop; returns at once outside the desktop program.
export async function desktopBridge() {
  let info;
  try {
    const res = await fetch('/api/app/info');
    if (!res.ok) return false;
    info = await res.json();
    if (!info || info.desktop !== true) return false;
  } catch {
    return false;
  }
  document.body.classList.add('desktop');
  nameFolderButton(info.fileManager);
  let after = storedAfter();
  for (;;) {
    let events;
    try {
      const res = await fetch('/api/app/events?after=' + after);
      if (!res.ok) throw new Error(res.statusText);
      const reply = await res.json();
      events = Array.isArray(reply?.events) ? reply.events : [];
    } catch {
      await sleep(RETRY_WAIT);
      continue;
    }
    for (const ev of events) {
      if (!ev) continue;
      after = Math.max(after, Number(ev.id) || 0);
      storeAfter(after);
      dispatch(ev);
    }
  }
}

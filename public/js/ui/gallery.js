// The gallery screen: the project cards read from the projects folder, the
// New canvas card and each card's project menu (Open, Rename…, Move to trash).
import { api, postJSON } from '../core/api.js';
import { toast } from '../core/toast.js';
import { showMenu, closeMenus } from './menu.js';
import { openNewDialog } from './new-canvas.js';
import { openDoc, renameRecentFile, dropRecentFile } from '../features/workflow.js';
import { projectMenuLeft, cleanName } from '../core/workflow-rules.js';
import { symbolSVG } from '../core/icons.js';

const $ = (id) => document.getElementById(id);
const q = encodeURIComponent;

// A note in place of cards.
function note(text) {
  const p = document.createElement('p');
  p.className = 'grid-note';
  p.textContent = text;
  return p;
}

// The New canvas card.
function newCard() {
  const card = document.createElement('div');
  card.className = 'card new';
  const tile = document.createElement('div');
  tile.className = 'tile';
  const plus = document.createElement('span');
  plus.className = 'plus';
  plus.innerHTML = symbolSVG('plus', 42);
  tile.append(plus);
  const caption = document.createElement('div');
  caption.className = 'card-name';
  caption.textContent = 'New canvas';
  card.append(tile, caption);
  card.addEventListener('click', () => openNewDialog());
  return card;
}

// Renames a stored project through the system prompt; the gallery is read again.
async function renameProject(name) {
  const answer = prompt('New name', name);
  if (answer === null || !answer.trim() || answer === name) return;
  try {
    await postJSON('/api/project/rename', { from: name, to: answer.trim() });
    renameRecentFile(name, cleanName(answer));
  } catch (err) {
    toast(err?.message || String(err), 5000);
  }
  await loadGallery();
}

// Moves a stored project into the folder's .trash after asking; the gallery is read again.
async function trashProject(name) {
  const ask = `Move “${name}” to the trash? (It goes into the .trash folder inside your projects folder, so you can get it back.)`;
  if (!confirm(ask)) return;
  try {
    await api('/api/project?name=' + q(name), { method: 'DELETE' });
    dropRecentFile(name);
  } catch (err) {
    toast(`Couldn't move “${name}” to the trash: ` + (err?.message || err), 5000);
  }
  await loadGallery();
}

// Opens the project menu of one card at the pointer (window pixels).
export function showProjectMenu(name, x, y) {
  closeMenus();
  return showMenu([
    { label: 'Open', action: () => openDoc(name) },
    { label: 'Rename…', action: () => renameProject(name) },
    { label: 'Move to trash', action: () => trashProject(name) },
  ], projectMenuLeft(x, window.innerWidth), y);
}

// One project card: thumbnail, name with its "⋯" button, size and date.
function projectCard(entry) {
  const name = String(entry.name);
  const card = document.createElement('div');
  card.className = 'card';
  card.dataset.name = name;
  const tile = document.createElement('div');
  tile.className = 'tile';
  if (entry.thumb) {
    const img = document.createElement('img');
    img.alt = '';
    img.loading = 'lazy';
    img.src = entry.thumb;
    tile.append(img);
  }
  const row = document.createElement('div');
  row.className = 'card-name';
  const label = document.createElement('span');
  label.className = 'name';
  label.textContent = name;
  const more = document.createElement('button');
  more.type = 'button';
  more.className = 'more';
  more.title = 'More';
  more.innerHTML = symbolSVG('more', 16);
  row.append(label, more);
  const sub = document.createElement('div');
  sub.className = 'card-sub';
  sub.textContent = `${entry.width}×${entry.height} · ${new Date(entry.modified).toLocaleDateString()}`;
  card.append(tile, row, sub);
  card.addEventListener('click', (e) => {
    if (more.contains(e.target)) {
      e.stopPropagation();
      showProjectMenu(name, e.clientX, e.clientY);
      return;
    }
    openDoc(name);
  });
  card.addEventListener('contextmenu', (e) => {
    e.preventDefault();
    showProjectMenu(name, e.clientX, e.clientY);
  });
  return card;
}

// Shows the gallery screen and reads the project list again.
export async function loadGallery() {
  $('studio').classList.add('hidden');
  $('gallery').classList.remove('hidden');
  const grid = $('projectGrid');
  let reply;
  try {
    reply = await api('/api/projects');
  } catch (err) {
    grid.replaceChildren(note("Couldn't read the projects folder: " + (err?.message || err)));
    return;
  }
  const folder = $('folderPath');
  folder.textContent = reply.folder;
  folder.title = reply.folder;
  const projects = Array.isArray(reply.projects) ? reply.projects : [];
  grid.replaceChildren(newCard(), ...(projects.length
    ? projects.map(projectCard)
    : [note('No projects yet. Make your first canvas!')]));
}

// Files dropped onto the window: a .brv project opens (after the leave
// question), a picture becomes a new layer of the open document in the
// studio (as File ▸ Open as a new layer does), or a new document from the
// gallery. Anything else is refused with a word instead of being ignored.
import { state } from '../state.js';
import { toast } from '../core/toast.js';
import { droppedKind } from '../core/workflow-rules.js';
import { loadFile } from './open-file.js';
import { openAsLayer } from './clipboard.js';

const hasFiles = (e) => Array.from(e.dataTransfer?.types || []).includes('Files');

function studioShowing() {
  const studio = document.getElementById('studio');
  return !!state.doc && !!studio && !studio.classList.contains('hidden');
}

// Opens or places one dropped file.
export async function openDroppedFile(file) {
  if (!file) return;
  const kind = droppedKind(file.name, file.type);
  if (!kind) {
    toast(`Ombrel can't open “${file.name}”: drop a picture or a .brv project`, 5000);
    return;
  }
  if (kind === 'project' || !studioShowing()) {
    await loadFile(file);
    return;
  }
  if (!state.busyStroke) await openAsLayer(file);
}

// Listens for drops on the whole page (once). A drop the page handles
// itself (a layer row moved in the layer panel) carries no files.
export function bindFileDrop() {
  document.addEventListener('dragover', (e) => {
    if (!hasFiles(e)) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = 'copy';
  });
  document.addEventListener('drop', (e) => {
    if (!hasFiles(e)) return;
    e.preventDefault();
    openDroppedFile(e.dataTransfer.files[0]);
  });
}

// Start-up: wires the page's modules together once the page has loaded.
// Each step is a call into the module that owns it; keep the logic there.

import { applyInitialTheme, bindThemeButtons } from './ui/theme.js';
import { drawStaticIcons } from './ui/static-icons.js';
import { gselAll, gselWatch } from './ui/gel-select.js';
import { initDialogs } from './ui/dialogs.js';
import { installMenuListeners } from './ui/menu.js';
import { initDocumentCore } from './core/studio.js';
import { buildNavigator } from './ui/navigator.js';
import { installTestHandle } from './test-handle.js';
import { initBrushes } from './paint/brush-engine.js';
import { bindViewport } from './paint/input.js';
import { installNativePen } from './paint/native-pen.js';
import { startOverlay } from './paint/overlay.js';
import { initWorkflow, addToGalleryButton, bindGalleryHeader, bindNameField } from './ui/workflow-start.js';
import { loadGallery } from './ui/gallery.js';
import { desktopBridge } from './ui/desktop-bridge.js';
import { bindFileDrop } from './ui/file-drop.js';
import { bindWorkspace } from './ui/workspace.js';
import { bindClaude } from './assistant/panel.js';
import { buildMenubar } from './ui/menubar.js';
import { bindKeyboard } from './ui/keyboard.js';
import { bindPaste } from './ui/clipboard.js';
import { initExportDialog } from './ui/export-dialog.js';
import { initAnimation } from './features/animation.js';
import { bindTextTool } from './ui/text-dialog.js';

// The start-up sequence; runs once.
export function boot() {
  // Theme: the stored choice, else the system's preferred colour scheme.
  applyInitialTheme();
  bindThemeButtons();
  // The icons of the fixed markup are inline SVG, independent of the fonts.
  drawStaticIcons();

  // Page-wide behaviour of dialogs and menus.
  initDialogs();
  installMenuListeners();
  // The project workflow: its dialogs, the autosave timer and the before-unload guard.
  initWorkflow();

  // Every select becomes a gel drop-down, now and whenever one is added.
  gselAll(document);
  gselWatch(document.body);

  // Document core: wheel zoom over the viewport; the navigator panel.
  initDocumentCore();
  buildNavigator();

  // Painting: the brush presets and the viewport's pointer routing.
  initBrushes();
  bindViewport();
  // The Text tool's presses ask for the text in a dialog.
  bindTextTool();
  // The desktop window hands the tablet's pen samples to the page here.
  installNativePen();
  // The overlay over the viewport: outlines, guides, cursor and the marching ants.
  startOverlay();
  // The tool pill, toolbar and panels around the canvas.
  bindWorkspace();
  // The menu bar and the page's keys.
  buildMenubar();
  bindKeyboard();
  bindPaste();
  // Pictures and projects dropped onto the window.
  bindFileDrop();
  // Export, animation frames and the time-lapse recording.
  initExportDialog();
  initAnimation();
  // The assistant drawer and its status.
  bindClaude();
  // Leaving the studio, the gallery header and the name field.
  addToGalleryButton();
  bindGalleryHeader();
  bindNameField();
  // The gallery shows first; the desktop bridge runs beside everything, never awaited.
  loadGallery();
  desktopBridge();
  installTestHandle();

  // The desktop smoke test waits for this line on the web view's console.
  console.info('ombrel: booted');
}

boot();

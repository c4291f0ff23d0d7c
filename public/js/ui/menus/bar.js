// The menus of the bar in order: title and the function building its entries.
import { fileMenu } from './file.js';
import { editMenu, layerMenu } from './edit-layer.js';
import { filterMenu, selectMenu, snapMenu } from './filter-select-snap.js';
import { colourMenu, brushMenu } from './colour-brush.js';
import { viewMenu, animationMenu, windowMenu, helpMenu } from './view-window-help.js';
import { toolMenu } from './tool-entries.js';
import { shortcutsDialog } from '../help-dialogs.js';

// File and Help ▸ Keyboard shortcuts… list the shortcuts of these very menus.
const showShortcuts = () => shortcutsDialog(MENUS);

export const MENUS = [
  { title: 'File', build: () => fileMenu(showShortcuts) },
  { title: 'Edit', build: editMenu },
  { title: 'Layer', build: layerMenu },
  { title: 'Filter', build: filterMenu },
  { title: 'Select', build: selectMenu },
  { title: 'Snap', build: snapMenu },
  { title: 'Colour', build: colourMenu },
  { title: 'Brush', build: brushMenu },
  { title: 'View', build: viewMenu },
  { title: 'Animation', build: animationMenu },
  { title: 'Tool', build: toolMenu },
  { title: 'Window', build: windowMenu },
  { title: 'Help', build: () => helpMenu(showShortcuts) },
];

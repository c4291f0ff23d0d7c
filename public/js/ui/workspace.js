// The studio's working panels built and bound in start-up order: tools,
// size controls, colour and palettes, brushes, layers, toolbar, panel hiding.
import { state } from '../state.js';
import { buildTools, setTool } from './tools-panel.js';
import { bindSliders } from './size-panel.js';
import { bindColor, setColor } from './colour-panel.js';
import { bindPalettes } from './palettes-panel.js';
import { bindBrushes } from './brush-panel.js';
import { bindLayerButtons } from './layer-panel.js';
import { bindToolbar } from './toolbar.js';
import { bindPanels, applyPanels } from './panels.js';

export * as toolsPanel from './tools-panel.js';
export * as sizePanel from './size-panel.js';
export * as colourPanel from './colour-panel.js';
export * as palettesPanel from './palettes-panel.js';
export * as brushPanel from './brush-panel.js';
export * as layerPanel from './layer-panel.js';
export * as toolbar from './toolbar.js';
export * as panels from './panels.js';
export * as layerOps from '../features/layer-ops.js';

// Builds and binds every workspace panel once.
export function bindWorkspace() {
  buildTools();
  bindSliders();
  bindColor();
  setColor(state.color);
  bindPalettes();
  bindBrushes();
  bindLayerButtons();
  bindToolbar();
  bindPanels();
  applyPanels();
  setTool(state.tool, true);
}

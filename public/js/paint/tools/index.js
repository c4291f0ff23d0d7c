// TOOLS: tool id -> tool object (down, move, up, optional hover, activate), one line per tool.
import { brushTool } from './brush.js';
import { eraserTool } from './eraser.js';
import { dotPenTool } from './dot-pen.js';
import { smudgeTool } from './smudge.js';
import { moveTool } from './move.js';
import { fillSelTool } from './fill-selection.js';
import { selectTool } from './select.js';
import { bucketTool } from './bucket.js';
import { gradientTool } from './gradient.js';
import { wandTool } from './wand.js';
import { selPenTool, selEraseTool } from './select-pen.js';
import { shapeTool } from './shape.js';
import { eyedropperTool } from './eyedropper.js';
import { handTool } from './hand.js';

export const TOOLS = {
  brush: brushTool,
  eraser: eraserTool,
  dot: dotPenTool,
  smudge: smudgeTool,
  move: moveTool,
  fillsel: fillSelTool,
  lassofill: selectTool,
  fill: bucketTool,
  gradient: gradientTool,
  select: selectTool,
  lasso: selectTool,
  wand: wandTool,
  selpen: selPenTool,
  selerase: selEraseTool,
  shape: shapeTool,
  eyedropper: eyedropperTool,
  hand: handTool,
};

// TOOLS: tool id -> tool object, one line per tool. The input routing owns the
// press: down(p, e) returns the press state (or nothing to refuse the press),
// then move(press, p, e), up(press, p, e) or press.cancel() follow; optional
// hover(p, e) while no press is in progress, activate() when chosen.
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
import { transformTool } from './transform.js';
import { textTool } from './text.js';

export const TOOLS = {
  brush: brushTool,
  eraser: eraserTool,
  dot: dotPenTool,
  smudge: smudgeTool,
  move: moveTool,
  operation: transformTool,
  fillsel: fillSelTool,
  lassofill: selectTool,
  fill: bucketTool,
  gradient: gradientTool,
  select: selectTool,
  lasso: selectTool,
  wand: wandTool,
  selpen: selPenTool,
  selerase: selEraseTool,
  text: textTool,
  shape: shapeTool,
  eyedropper: eyedropperTool,
  hand: handTool,
};

// TOOLS: tool id -> tool object (down, move, up, optional hover, activate), one line per tool.
import { brushTool } from './brush.js';
import { eraserTool } from './eraser.js';
import { dotPenTool } from './dot-pen.js';

export const TOOLS = {
  brush: brushTool,
  eraser: eraserTool,
  dot: dotPenTool,
};

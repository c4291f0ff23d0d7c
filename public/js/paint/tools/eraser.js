// Eraser: erases with the shape of the current brush at the eraser's own size.
import { freehandTool } from '../layer-stroke.js';

export const eraserTool = freehandTool('eraser');

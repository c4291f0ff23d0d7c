// Dot pen: hard whole-pixel squares for pixel art, no smoothing.
import { freehandTool } from '../layer-stroke.js';

export const dotPenTool = freehandTool('dot');

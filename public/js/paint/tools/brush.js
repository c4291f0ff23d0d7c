// Brush: paints the current preset in the main colour (erases in transparent-colour mode).
import { freehandTool } from '../layer-stroke.js';

export const brushTool = freehandTool('brush');

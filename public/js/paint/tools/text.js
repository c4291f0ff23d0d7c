// Text: a press asks for the text at that point (the Text dialog answers the
// "place-text" signal); the tool takes no press, so no stroke stays open.
import { state } from '../../state.js';
import { emit } from '../../core/signals.js';

export const textTool = {
  down(p) {
    if (state.doc) emit('place-text', { x: p.x, y: p.y });
    return null;
  },
};

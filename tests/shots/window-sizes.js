// Review screenshots of the studio at the window sizes people have, a
// narrow window included, with a document of three layers; written by `make
// shots` into build/shots (the layout tests check what can be clicked, these
// are for a person to look at).
import { e2eSuite, saveShot } from '../e2e/helpers.js';
import { newDoc, addLayer, nextFrames } from '../e2e/harness.js';

const s = e2eSuite();

for (const [width, height] of [[1366, 720], [1536, 800], [1920, 1080], [900, 720]]) {
  s.test(`studio at ${width} x ${height}`, async (page) => {
    await newDoc(page, { name: 'Sizes', width: 640, height: 400 });
    await addLayer(page);
    await nextFrames(page, 3);
    await saveShot(page, `studio-${width}x${height}`);
  }, { pageOptions: { viewport: { width, height } } });
}

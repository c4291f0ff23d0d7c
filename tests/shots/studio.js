// Review screenshots of the studio with every panel shown, in the light and
// the dark theme and with each colour picker style; written by `make shots`
// into build/shots for a person to look at (never compared pixel by pixel).
import { e2eSuite, saveShot } from '../e2e/helpers.js';
import { paintedStudio, setField, nextFrames } from '../e2e/harness.js';

const s = e2eSuite();
const TALL = { width: 1400, height: 1180 };

for (const mode of ['light', 'dark']) {
  s.test(`studio in the ${mode} theme`, async (page) => {
    await paintedStudio(page);
    await saveShot(page, `studio-${mode}`);
    for (const style of ['triangle', 'bars']) {
      await setField(page, '#pickerMode', style);
      // The triangle turns to the hue over a few frames.
      await page.waitForFunction((st) => window.__ombrel.state.ui.pickerMode === st && !window.__ombrel.state.ui.triAnim, style);
      await nextFrames(page, 2);
      await saveShot(page, `studio-${mode}-${style}`);
    }
  }, { pageOptions: { colorScheme: mode, viewport: TALL } });
}

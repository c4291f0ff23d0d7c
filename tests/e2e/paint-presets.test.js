// Every built-in preset paints, with and without anti-aliasing, and hard
// edges leave only fully opaque or empty pixels.
import assert from 'node:assert/strict';
import { e2eSuite } from './helpers.js';
import { studio, setTool } from './sel-helpers.js';

const s = e2eSuite();

s.test('each built-in preset lays paint along a stroke; hard edges are all or nothing', async (page) => {
  const at = await studio(page, 260, 160);
  await setTool(page, 'brush');
  const presets = await page.evaluate(() => __ombrel.state.paint.brushes.map((b) => [b.id, b.flow === 1 && !b.pOp]));
  assert.equal(presets.length, 21);
  for (const [id, solid] of presets) {
    for (const aa of ['on', 'off']) {
      await page.evaluate(({ id, aa }) => {
        const st = __ombrel.state;
        st.paint.brush = { ...st.paint.brushes.find((b) => b.id === id), size: 30, opacity: 100, aa };
        st.prefs.stab = 0;
        __ombrel.history.clearHistory?.();
        const o = __ombrel.documentOps;
        const c = o.cv(o.active());
        c.getContext('2d').clearRect(0, 0, c.width, c.height);
      }, { id, aa });
      await page.mouse.move(at.x + 40, at.y + 80);
      await page.mouse.down();
      await page.mouse.move(at.x + 220, at.y + 80, { steps: 4 });
      await page.mouse.up();
      // counted in the page: painted pixels, partly transparent ones, and any far from the stroke
      const { count, partial, far } = await page.evaluate(() => {
        const o = __ombrel.documentOps;
        const c = o.cv(o.active());
        const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        let count = 0;
        let partial = 0;
        let far = 0;
        for (let i = 3; i < d.length; i += 4) {
          if (!d[i]) continue;
          count++;
          if (d[i] < 255) partial++;
          if (Math.abs(Math.floor((i >> 2) / c.width) - 80) > 45) far++;
        }
        return { count, partial, far };
      });
      assert.ok(count > 150, `${id} aa ${aa}: ${count} pixels painted`);
      // with full-strength stamps, hard edges leave every pixel fully on or off
      if (aa === 'off' && solid) assert.equal(partial, 0, `${id}: hard edges only`);
      // nothing beyond the brush's reach (scatter included)
      assert.equal(far, 0, `${id} aa ${aa} stays near the stroke`);
    }
  }
});

// Review screenshots of the gallery with stored projects, a dialog with an
// open gel drop-down and a menu with its submenu over a toast, in the light
// and the dark theme; written by `make shots` into build/shots for a person
// to look at (never compared pixel by pixel).
import { e2eSuite, saveShot, testURL } from '../e2e/helpers.js';
import { paintedStudio, nextFrames, waitToast } from '../e2e/harness.js';
import { writeProject, pngBytes } from '../e2e/studio-input.js';

const s = e2eSuite();

// A gradient picture of one hue as a PNG data URL, for a card's thumbnail.
function thumbOf(hue) {
  const rgb = (h, l) => {
    const f = (n) => {
      const k = (n + h / 30) % 12;
      return Math.round(255 * (l - 0.35 * Math.max(-1, Math.min(k - 3, 9 - k, 1))));
    };
    return [f(0), f(8), f(4), 255];
  };
  return 'data:image/png;base64,' + pngBytes(160, 120, (x, y) => rgb(hue + (x + y) / 6, 0.45 + y / 600)).toString('base64');
}

const PROJECTS = [['Sunset study', 20], ['A portrait with a very long name that gets cut', 210], ['Forest', 110]];

for (const mode of ['light', 'dark']) {
  s.test(`gallery, dialog and menu in the ${mode} theme`, async (page) => {
    for (const [name, hue] of PROJECTS) {
      writeProject(s.host.dirs.projects, name, {
        width: 64, height: 48, thumb: thumbOf(hue), layers: [{ name: 'Background', px: () => [255, 255, 255, 255] }],
      });
    }
    const booted = page.waitForEvent('console', (m) => m.text() === 'ombrel: booted');
    await page.goto(testURL(s.host.url));
    await booted;
    await page.waitForFunction((n) => document.querySelectorAll('#projectGrid .card[data-name]').length >= n, PROJECTS.length);
    await page.waitForFunction(() => [...document.querySelectorAll('#projectGrid img')].every((i) => i.complete));
    await saveShot(page, `gallery-${mode}`);

    // The Layer Properties dialog with its Blending drop-down open.
    await paintedStudio(page);
    await page.click('#layerList .layer-row[data-i="1"] .layer-gear');
    await page.waitForSelector('#formDialog[open]');
    await page.click('#f_blend + .gsel');
    await page.locator('.gsel-pop').waitFor();
    await nextFrames(page, 2);
    await saveShot(page, `layer-dialog-${mode}`);
    await page.keyboard.press('Escape');
    await page.click('#fdCancel');
    await page.waitForFunction(() => !document.getElementById('formDialog').open);

    // File ▸ Export open over the toast of a save, under a name of its own.
    await page.fill('#projName', `Review ${mode}`);
    await page.press('#projName', 'Enter');
    await page.keyboard.press('Control+s');
    await waitToast(page, 'Saved to');
    await page.click('#menubar [data-menu="File"]');
    await page.locator('.menu[data-level="0"] .mi', { hasText: 'Export' }).first().hover();
    await page.locator('.menu[data-level="1"]').waitFor();
    await nextFrames(page, 2);
    await saveShot(page, `menu-${mode}`);
  }, { open: false, pageOptions: { colorScheme: mode } });
}

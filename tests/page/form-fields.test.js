import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fieldHTML } from '../../public/js/ui/form-dialog.js';
import { placeInside } from '../../public/js/ui/menu.js';

test('form fields escape every given text into their markup', () => {
  const evil = `"><img src=x onerror=alert(1)>&'`;
  const cases = [
    { id: 'a', type: 'text', label: evil, value: evil },
    { id: 'b', type: 'textarea', label: 'Note', value: `</textarea>${evil}` },
    { id: 'c', type: 'select', label: 'Pick', value: evil, options: [[evil, evil], 'plain'] },
    { id: 'd', type: 'range', label: 'R', value: evil, min: evil, max: 10 },
    { id: `e"x`, type: `text" onfocus="x`, label: 'T', value: '' },
  ];
  for (const f of cases) {
    const html = fieldHTML(f);
    assert.doesNotMatch(html, /<img/, f.id);
    assert.doesNotMatch(html, /onerror=alert\(1\)>/, f.id);
    assert.doesNotMatch(html, /" onfocus="/, f.id);
  }
  assert.match(fieldHTML(cases[1]), /<textarea class="field" id="f_b" rows="3">&lt;\/textarea&gt;/);
});

test('each field type gets its control and ids', () => {
  const cases = [
    [{ id: 'n', type: 'check', label: 'Keep', value: true }, /<input type="checkbox" id="f_n" checked> Keep/],
    [{ id: 'n', type: 'check', label: 'Keep', value: false }, /<input type="checkbox" id="f_n"> Keep/],
    [{ id: 'r', type: 'range', label: 'Radius', value: 3, min: 0, max: 9 },
      /type="range" id="f_r" min="0" max="9" step="1" value="3">.*type="number" class="field" id="f_r_n" min="0" max="9" step="1" value="3"/],
    [{ id: 's', type: 'select', label: 'Mode', value: 2, options: [[1, 'One'], [2, 'Two']] },
      /<option value="1">One<\/option><option value="2" selected>Two<\/option>/],
    [{ id: 's', type: 'select', label: 'Mode', value: 'b', options: ['a', 'b'] }, /<option value="b" selected>b<\/option>/],
    [{ id: 'c', type: 'color', label: 'Tint', value: '#ff8800' }, /<input type="color" id="f_c" value="#ff8800">/],
    [{ id: 'k', type: 'number', label: 'Size', value: 8, min: 1 }, /type="number" class="field" id="f_k" min="1" value="8"/],
    [{ id: 't', label: 'Name', value: 'x' }, /<input type="text" class="field" id="f_t" value="x">/],
    [{ id: 'h', type: 'html', html: '<hr id="raw">' }, /^<hr id="raw">$/],
  ];
  for (const [field, re] of cases) assert.match(fieldHTML(field), re, JSON.stringify(field));
});

test('menus stay inside the window with a 4 px margin', () => {
  const cases = [
    [[100, 100, 230, 300, 1400, 860], [100, 100]],
    [[1390, 840, 230, 300, 1400, 860], [1166, 556]],
    [[-50, -10, 230, 300, 1400, 860], [4, 4]],
    [[10, 10, 2000, 1000, 1400, 860], [4, 4]],
  ];
  for (const [args, want] of cases) assert.deepEqual(placeInside(...args), want, String(args));
});

// Key naming, the [ ] size steps, shortcut lookup and which elements take typing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { keyName, largerSize, smallerSize, findShortcutIn, takesTyping } from '../../public/js/ui/key-names.js';

test('keyName names modifiers in order and only names Shift for letters and named keys', () => {
  const cases = [
    [{ key: 's', ctrlKey: true, shiftKey: true }, 'Ctrl+Shift+S'],
    [{ key: 'S', ctrlKey: true, shiftKey: true }, 'Ctrl+Shift+S'],
    [{ key: 'Z', shiftKey: true }, 'Shift+Z'],
    [{ key: 'Delete', shiftKey: true }, 'Shift+Delete'],
    [{ key: 'Delete', ctrlKey: true, shiftKey: true }, 'Ctrl+Shift+Delete'],
    [{ key: '=', ctrlKey: true }, 'Ctrl+='],
    [{ key: '+', ctrlKey: true, shiftKey: true }, 'Ctrl+='],
    [{ key: "'", ctrlKey: true }, "Ctrl+'"],
    [{ key: 'B' }, 'B'],                          // Caps Lock on, no Shift
    [{ key: 'b' }, 'B'],
    [{ key: '!', shiftKey: true }, '!'],          // Shift with a digit is not named
    [{ key: '1', ctrlKey: true }, 'Ctrl+1'],
    [{ key: 'i', ctrlKey: true, altKey: true }, 'Ctrl+Alt+I'],
    [{ key: 'z', metaKey: true }, 'Ctrl+Z'],      // the system key counts as Ctrl
    [{ key: ' ' }, 'Space'],
    [{ key: 'ArrowLeft', shiftKey: true }, 'Shift+ArrowLeft'],
    [{ key: '[' }, '['],
    [{ key: 'F11' }, 'F11'],
  ];
  for (const [ev, want] of cases) assert.equal(keyName(ev), want, JSON.stringify(ev));
});

test('] and [ step the size by one pixel near the small end and by a share above it', () => {
  const up = [[9, 10], [10, 12], [100, 115], [0.5, 1.5], [900, 1000], [1000, 1000]];
  for (const [from, to] of up) assert.equal(largerSize(from), to, `] from ${from}`);
  const down = [[10, 9], [11, 10], [1.5, 0.5], [1, 0.5], [0.5, 0.5], [1000, 870]];
  for (const [from, to] of down) assert.equal(smallerSize(from), to, `[ from ${from}`);
});

test('findShortcutIn takes the first top-level entry in bar order and ignores submenus', () => {
  const first = { label: 'A', key: 'Ctrl+A' };
  const later = { label: 'A again', key: 'Ctrl+A' };
  const menus = [
    ['-', { label: 'Sub', sub: [{ label: 'deep', key: 'Ctrl+Q' }] }, first],
    [later, { label: 'B', key: 'B' }],
  ];
  assert.equal(findShortcutIn(menus, 'Ctrl+A'), first);
  assert.equal(findShortcutIn(menus, 'B').label, 'B');
  assert.equal(findShortcutIn(menus, 'Ctrl+Q'), null);
});

test('typing fields and drop-downs (a gel button too) take keys; sliders, check boxes and other buttons do not', () => {
  const el = (tagName, type, extra = {}) => ({ tagName, type, ...extra });
  const cases = [
    [el('INPUT', 'text'), true], [el('INPUT', 'number'), true], [el('INPUT', 'search'), true],
    [el('TEXTAREA'), true], [el('SELECT'), true], [el('DIV', undefined, { isContentEditable: true }), true],
    [el('INPUT', 'range'), false], [el('INPUT', 'checkbox'), false], [el('BUTTON', 'button'), false],
    [el('CANVAS'), false], [null, false],
    [el('BUTTON', 'button', { classList: { contains: (c) => c === 'gsel' } }), true],
  ];
  for (const [e, want] of cases) assert.equal(takesTyping(e), want, JSON.stringify(e));
});

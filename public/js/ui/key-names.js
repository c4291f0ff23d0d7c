// Key names and the [ ] size steps: pure functions, no page needed.

// The shortcut name of a key event: modifiers "Ctrl", "Shift", "Alt" in that
// order before the key. Ctrl stands for Ctrl or the system key; Shift is named
// only for letters and named keys (a shifted digit or sign is already another
// character); a space is "Space", one character is upper-cased, "+" is "=".
export function keyName(e) {
  const raw = String(e.key ?? '');
  let key = raw === ' ' ? 'Space' : raw;
  if (raw.length === 1 && raw !== ' ') key = raw.toUpperCase();
  if (key === '+') key = '=';
  const parts = [];
  if (e.ctrlKey || e.metaKey) parts.push('Ctrl');
  if (e.shiftKey && (/^[A-Z]$/.test(key) || key.length > 1)) parts.push('Shift');
  if (e.altKey) parts.push('Alt');
  parts.push(key);
  return parts.join('+');
}

// "]": one pixel larger below 10, else 15 % larger (rounded), at most 1000.
export function largerSize(size) {
  const s = Number(size);
  return Math.min(1000, s < 10 ? s + 1 : Math.round(s * 1.15));
}

// "[": one pixel smaller up to 10, else 13 % smaller (rounded), at least 0.5.
export function smallerSize(size) {
  const s = Number(size);
  return Math.max(0.5, s <= 10 ? s - 1 : Math.round(s * 0.87));
}

// The first top-level entry of the menus (in bar order) whose key is `name`;
// menus is a list of entry lists; submenus carry no shortcuts.
export function findShortcutIn(menus, name) {
  for (const entries of menus) {
    for (const entry of entries) {
      if (entry && entry !== '-' && entry.key === name) return entry;
    }
  }
  return null;
}

// Whether a focused element takes typing (text, number, text area,
// drop-down, editable text); sliders, check boxes and buttons do not. The
// gel drop-down's button counts as the drop-down it stands for: its arrow
// keys choose options, so no other key may act on the page either.
export function takesTyping(el) {
  if (!el) return false;
  if (el.isContentEditable) return true;
  if (el.classList?.contains('gsel')) return true;
  const tag = String(el.tagName || '').toUpperCase();
  if (tag === 'TEXTAREA' || tag === 'SELECT') return true;
  if (tag !== 'INPUT') return false;
  const type = String(el.type || 'text').toLowerCase();
  return !['range', 'checkbox', 'radio', 'button', 'submit', 'reset', 'color', 'file', 'image', 'hidden'].includes(type);
}

// Light and dark themes: the body's data-mode, stored under "ombrel.theme".
// Every change emits "theme" (the colour picker redraws itself then).
import { emit } from '../core/signals.js';

const THEME_KEY = 'ombrel.theme';

// The stored theme, else the system's preferred colour scheme.
export function initialTheme() {
  let stored = null;
  try { stored = localStorage.getItem(THEME_KEY); } catch { /* storage blocked */ }
  if (stored === 'light' || stored === 'dark') return stored;
  return window.matchMedia && window.matchMedia('(prefers-color-scheme: dark)').matches ? 'dark' : 'light';
}

// The theme showing now: "light" or "dark".
export function currentTheme() {
  return document.body.dataset.mode === 'dark' ? 'dark' : 'light';
}

// Shows the page in mode ("light" or "dark"), remembers it and redraws what depends on it.
export function setTheme(mode) {
  const m = mode === 'dark' ? 'dark' : 'light';
  document.body.dataset.mode = m;
  try { localStorage.setItem(THEME_KEY, m); } catch { /* storage blocked: the choice lasts this run */ }
  emit('theme', m);
}

// Applies the start-up theme without storing it, so the system setting keeps
// deciding until the artist chooses.
export function applyInitialTheme() {
  document.body.dataset.mode = initialTheme();
  emit('theme', document.body.dataset.mode);
}

// Switches between light and dark.
export function toggleTheme() {
  setTheme(currentTheme() === 'dark' ? 'light' : 'dark');
}

// Makes the two "◐" buttons switch the theme.
export function bindThemeButtons() {
  for (const id of ['gThemeBtn', 'themeBtn']) {
    const b = document.getElementById(id);
    if (b) b.addEventListener('click', toggleTheme);
  }
}

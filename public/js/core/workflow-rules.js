// Rules of the project workflow that need no page: clean project names,
// "Save as" names, the recent-projects list, the New canvas and Settings
// numbers, and the Leave dialog's thumbnail size.

// The nine characters a project name may not hold (file-name rules).
const FORBIDDEN = /[<>:"/\\|?*]/g;
// Control characters, which the projects folder drops as well.
const CONTROL = /[\u0000-\u001f\u007f-\u009f]/g;
// The longest stored name, in characters (Unicode scalar values) and in
// UTF-8 bytes (so that the names made from it fit the file system).
const NAME_MAX = 80;
const NAME_MAX_BYTES = 200;
// A trailing date " YYYY-MM-DD" that "Save as" with today's date replaces.
const DATE_SUFFIX = / \d{4}-\d{2}-\d{2}$/;

export const RECENT_MAX = 10;
export const UNDO_DEFAULT = 40;
export const UNDO_MIN = 10;
export const UNDO_MAX = 200;
export const DIM_MIN = 16;
export const DIM_MAX = 8000;

// The name a project is stored under: the typed text trimmed ("Untitled"
// when blank) without the nine forbidden characters, cut the way the
// projects folder cuts it, so the stored name and this one always agree.
export function cleanName(text) {
  let name = String(text ?? '').trim() || 'Untitled';
  name = name.replace(FORBIDDEN, '').replace(CONTROL, '').trim();
  name = cutToBytes(Array.from(name).slice(0, NAME_MAX), NAME_MAX_BYTES).trim();
  return name || 'Untitled';
}

// The leading characters of chars (Unicode scalar values) that fit in
// maxBytes bytes of UTF-8, joined.
function cutToBytes(chars, maxBytes) {
  let bytes = 0;
  let out = '';
  for (const c of chars) {
    const cp = c.codePointAt(0);
    bytes += cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
    if (bytes > maxBytes) break;
    out += c;
  }
  return out;
}

// The base of a "Save as" name: the typed text trimmed ("Untitled" when
// blank) without a trailing date.
export function saveAsBase(text) {
  const name = String(text ?? '').trim() || 'Untitled';
  return name.replace(DATE_SUFFIX, '');
}

// base followed by a space and the UTC date of `now` as YYYY-MM-DD.
export function datedName(base, now = new Date()) {
  return base + ' ' + now.toISOString().slice(0, 10);
}

// The recent-projects list read from its stored text; anything that is not
// a JSON list of names counts as an empty list.
export function parseRecent(text) {
  try {
    const list = JSON.parse(text);
    if (!Array.isArray(list)) return [];
    return list.filter((n) => typeof n === 'string').slice(0, RECENT_MAX);
  } catch {
    return [];
  }
}

// The recent list with name first, its other occurrence dropped, cut to 10.
export function withRecent(list, name) {
  return [name, ...list.filter((n) => n !== name)].slice(0, RECENT_MAX);
}

// The recent list after a project was renamed: the new name in the old one's
// place (and nowhere else), the order kept.
export function renamedInRecent(list, from, to) {
  if (!list.includes(from)) return list;
  return list.filter((n) => n !== to).map((n) => (n === from ? to : n));
}

// The recent list without a project that went to the trash.
export function withoutRecent(list, name) {
  return list.filter((n) => n !== name);
}

// A New canvas side in pixels from the field's text: its integer part,
// clamped to 16..8000; a field that is not a number gives 16.
export function canvasSide(text) {
  const n = Math.trunc(Number(String(text ?? '').trim() || NaN));
  if (!Number.isFinite(n)) return DIM_MIN;
  return Math.min(DIM_MAX, Math.max(DIM_MIN, n));
}

// The undo limit from the Settings field: 40 when empty, zero or not a
// number, else the whole number clamped to 10..200.
export function undoSteps(text) {
  const n = Math.round(Number(String(text ?? '').trim()));
  if (!Number.isFinite(n) || n === 0) return UNDO_DEFAULT;
  return Math.min(UNDO_MAX, Math.max(UNDO_MIN, n));
}

// The Leave dialog's thumbnail size: the picture scaled to fit 240 x 180, never enlarged.
export function leaveThumbSize(width, height) {
  const k = Math.min(1, 240 / width, 180 / height);
  return { w: Math.max(1, Math.round(width * k)), h: Math.max(1, Math.round(height * k)) };
}

// A file name without its last extension ("cat.brv" -> "cat", "a.b.png" -> "a.b").
export function fileBase(fileName) {
  const name = String(fileName ?? '');
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(0, dot) : name;
}

// True for a file name that ends in ".brv", any letter case.
export function isProjectFile(fileName) {
  return /\.brv$/i.test(String(fileName ?? ''));
}

const PICTURE_NAME = /\.(png|jpe?g|webp|gif|bmp)$/i;

// What a file dropped onto the window is: "project" (a .brv file),
// "picture" (by its type, or its name when the desktop gives no type) or
// null for anything else.
export function droppedKind(fileName, type) {
  if (isProjectFile(fileName)) return 'project';
  const t = String(type ?? '');
  if (t.startsWith('image/') && t !== 'image/svg+xml') return 'picture';
  if (!t && PICTURE_NAME.test(String(fileName ?? ''))) return 'picture';
  return null;
}

// The left edge (window pixels) of the gallery's project menu for a press at x.
export function projectMenuLeft(x, windowWidth) {
  return Math.min(x, windowWidth - 170);
}

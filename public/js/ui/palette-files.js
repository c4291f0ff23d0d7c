// Palette files: reading swatch files (.aco), GIMP palette text and JSON
// palettes, and writing .aco and JSON. Pure: bytes and text in, records out;
// no DOM, so node tests read and write real files with it.
//
// A file comes from outside: every count is checked against the bytes there
// really are, and a refusal throws an Error whose message the page shows
// after "Couldn't import that palette: ".
import { rgbToHex } from '../core/colour.js';
import { PAL_NAME_MAX } from './palette-store.js';

export const PALETTE_MAX_COLOURS = 300;
// Larger files are refused before they are read: no palette needs them.
export const PALETTE_FILE_MAX = 8 * 1024 * 1024;
export const PALETTE_ACCEPT = '.aco,.gpl,.json,.txt';

export const NO_COLOURS = 'no colours found';
export const ACO_SHORT = 'the swatch file is cut short';
export const NOT_A_PALETTE = 'not a palette';
export const TOO_LARGE = 'the file is too large';

const ACO_ENTRY = 10;       // bytes per colour: space and four 16-bit values
const ACO_RGB = 0;
const ACO_GREY = 8;
const HEX6 = /^#[0-9a-fA-F]{6}$/;
const GPL_COLOUR = /^\s*(\d+)\s+(\d+)\s+(\d+)(?!\d)/;

// The colours of the first (version 1) section of a swatch file: RGB and
// grey entries; other colour spaces are skipped. The version is not examined.
export function readAco(bytes) {
  const b = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  if (b.length < 4) throw new Error(ACO_SHORT);
  const view = new DataView(b.buffer, b.byteOffset, b.length);
  const n = view.getUint16(2);
  if (4 + ACO_ENTRY * n > b.length) throw new Error(ACO_SHORT);
  const colours = [];
  for (let i = 0; i < n; i++) {
    const at = 4 + ACO_ENTRY * i;
    const space = view.getUint16(at);
    const v1 = view.getUint16(at + 2);
    if (space === ACO_RGB) {
      colours.push(rgbToHex(v1 / 257, view.getUint16(at + 4) / 257, view.getUint16(at + 6) / 257));
    } else if (space === ACO_GREY) {
      const g = (v1 / 10000) * 255;
      colours.push(rgbToHex(g, g, g));
    }
  }
  return colours;
}

// The bytes of a version-1 swatch file of "#rrggbb" colours: 4 + 10 per colour.
export function acoBytes(colours) {
  const list = colours.slice(0, 0xffff);
  const out = new Uint8Array(4 + ACO_ENTRY * list.length);
  const view = new DataView(out.buffer);
  view.setUint16(0, 1);
  view.setUint16(2, list.length);
  list.forEach((hex, i) => {
    const n = parseInt(String(hex).slice(1, 7), 16) || 0;
    const at = 4 + ACO_ENTRY * i;
    view.setUint16(at, ACO_RGB);
    view.setUint16(at + 2, ((n >> 16) & 255) * 257);
    view.setUint16(at + 4, ((n >> 8) & 255) * 257);
    view.setUint16(at + 6, (n & 255) * 257);
    view.setUint16(at + 8, 0);
  });
  return out;
}

// The swatch file of colours as a blob to download.
export function acoBlob(colours) {
  return new Blob([acoBytes(colours)], { type: 'application/octet-stream' });
}

// GIMP palette text: {name (null when no "Name:" line), colours}. A line
// starting with three whole numbers is a colour (a name after them is
// ignored); the last "Name:" line names the palette; other lines are ignored.
export function readGpl(text) {
  let name = null;
  const colours = [];
  for (const line of String(text).split(/\r?\n/)) {
    const m = GPL_COLOUR.exec(line);
    if (m) colours.push(rgbToHex(Number(m[1]), Number(m[2]), Number(m[3])));
    else if (line.startsWith('Name:')) name = line.slice(5).trim() || name;
  }
  return { name, colours };
}

// A JSON palette: {name (null when it has none), colours}. The value's
// `colors`, or the value itself, must be a list; only "#" and six hex digits
// are kept, their letter case unchanged.
export function readJsonPalette(text) {
  const value = JSON.parse(text);
  const holds = value !== null && typeof value === 'object' && !Array.isArray(value) && 'colors' in value;
  const list = holds ? value.colors : value;
  if (!Array.isArray(list)) throw new Error(NOT_A_PALETTE);
  const name = holds && typeof value.name === 'string' && value.name.trim() ? value.name : null;
  return { name, colours: list.filter((c) => typeof c === 'string' && HEX6.test(c)) };
}

// The file name without its last extension ("my.set.aco" -> "my.set").
export function baseName(fileName) {
  const s = String(fileName ?? '');
  const dot = s.lastIndexOf('.');
  return dot > 0 ? s.slice(0, dot) : s;
}

// The palette record {name, colors} of a picked file: read by its extension
// (.aco, .json, anything else as GIMP text), named after the file unless the
// file names itself, cut to 40 characters and 300 colours. Throws when the
// file holds no usable colour or cannot be read.
export function readPalette(fileName, bytes) {
  const b = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  if (b.length > PALETTE_FILE_MAX) throw new Error(TOO_LARGE);
  const ext = String(fileName ?? '').toLowerCase().match(/\.[^.]*$/)?.[0] ?? '';
  let got;
  if (ext === '.aco') got = { name: null, colours: readAco(b) };
  else {
    const text = new TextDecoder().decode(b);
    got = ext === '.json' ? readJsonPalette(text) : readGpl(text);
  }
  if (!got.colours.length) throw new Error(NO_COLOURS);
  const name = (got.name ?? baseName(fileName)).slice(0, PAL_NAME_MAX);
  return { name, colors: got.colours.slice(0, PALETTE_MAX_COLOURS) };
}

// The JSON file of a palette: {name, colors} indented by two spaces.
export function paletteJsonText(palette) {
  return JSON.stringify({ name: palette.name, colors: palette.colors }, null, 2);
}

// A file name for an exported palette: its name without characters that
// file systems refuse, "palette" when nothing is left.
export function paletteFileName(name, ext) {
  const clean = String(name ?? '').replace(/[\\/:*?"<>|\u0000-\u001f]/g, '').trim();
  return `${clean || 'palette'}.${ext}`;
}

# The tablet's pen in the real WebKitGTK window: the window hands pen
# samples to the page before WebKit takes each mouse event, and the strokes
# the page draws follow their pressure; the eraser end erases and the brush
# comes back.
#
# What this cannot cover: Xvfb has no tablet, so no GdkEvent here comes from
# a pen or carries pressure or tilt axes. With the test hooks on,
# OMBREL_TEST_PEN makes the window read xdotool's mouse as a pen whose
# pressure (and eraser end) the file names; from there on the path is the
# real one (the translation, the coalesced sending, the page's matching and
# drawing). Reading a real pen's device kind and axes from a GdkEvent is
# covered only by the translation's host tests.
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/page.sh"
export OMBREL_TEST_PEN="$T/pen"

window_id() { xdotool search --onlyvisible --name '^Ombrel$' | head -n 1; }

start_ombrel page
wait_for_page page
wait_window '^Ombrel$' 20 || fail "no window titled Ombrel"
eval "$(xdotool getwindowgeometry --shell "$(window_id)")"

# A transparent 400 x 240 document, the brush at size 30 without smoothing;
# the page gives where document (0, 0) shows in the window and the scale.
read -r OX OY SCALE < <(page_run page <<'JS' | tr -d '"'
const project = await import('/js/core/project.js');
const { setTool } = await import('/js/ui/tools-panel.js');
project.newDoc('Pen', 400, 240, 'transparent');
await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
setTool('brush');
document.querySelector('#sizePresets button[data-size="30"]').click();
const stab = document.getElementById('stabilizer');
stab.value = '0';
stab.dispatchEvent(new Event('change'));
const r = document.getElementById('stage').getBoundingClientRect();
return `${r.left} ${r.top} ${r.width / 400}`;
JS
)
[ -n "$SCALE" ] || fail "the page gave no place for the document"

# A drag along document row $1 from x 60 to 340, one xdotool motion at a
# time. One xdotool run sends the whole drag (its commands chained, with its
# own pauses): a run of its own per motion cost a tenth of a second of
# processor time each. Screen coordinates are the window's position plus
# where the document shows in it plus the document coordinate times the scale.
stroke_row() {
  local drag
  drag=$(awk -v row="$1" -v wx="$X" -v wy="$Y" -v ox="$OX" -v oy="$OY" -v s="$SCALE" 'BEGIN {
    sy = sprintf("%d", wy + oy + row * s)
    printf "mousemove %d %d sleep 0.1 mousedown 1", wx + ox + 60 * s, sy
    for (x = 70; x <= 340; x += 10) printf " mousemove %d %d sleep 0.04", wx + ox + x * s, sy
    printf " sleep 0.1 mouseup 1 sleep 0.3"
  }')
  xdotool $drag
}

echo 0.2 >"$OMBREL_TEST_PEN"
stroke_row 50
echo 0.9 >"$OMBREL_TEST_PEN"
stroke_row 120
rm -f "$OMBREL_TEST_PEN"
stroke_row 190   # the mouse alone: full pressure

# Painted rows in document column 200 around each stroke.
read -r W02 W09 W10 < <(page_run page <<'JS' | tr -d '"'
const documentOps = await import('/js/core/document.js');
const { state } = await import('/js/state.js');
const layer = state.doc.layers[state.doc.active];
const d = documentOps.cv(layer).getContext('2d').getImageData(200, 0, 1, 240).data;
const width = (y0) => { let n = 0; for (let y = y0 - 35; y < y0 + 35; y++) if (d[y * 4 + 3] > 0) n++; return n; };
return [width(50), width(120), width(190)].join(' ');
JS
)
echo "widths: pressure 0.2 -> $W02 px, 0.9 -> $W09 px, mouse -> $W10 px"
# size 30 x (0.12 + 0.88 x pressure^0.85), plus a pixel of anti-aliasing on
# each side: 12 px at 0.2, 29 px at 0.9, 31 px for the mouse
[ "$W02" -ge 9 ] && [ "$W02" -le 14 ] || fail "the stroke under pressure 0.2 is $W02 px wide, not about 12"
[ "$W09" -ge 26 ] && [ "$W09" -le 30 ] || fail "the stroke under pressure 0.9 is $W09 px wide, not about 29"
[ "$W10" -gt "$W09" ] || fail "the mouse stroke ($W10 px) is not wider than the one under pressure 0.9"
line=$(page_run page <<<"return document.getElementById('stPen').textContent;")
[ "$line" = '"Pen: pressure from the tablet"' ] || fail "the status bar says $line"

# The eraser end across the three strokes erases along its row; the brush comes back.
echo "0.8 eraser" >"$OMBREL_TEST_PEN"
result=$(page_run page <<'JS'
const documentOps = await import('/js/core/document.js');
const { state } = await import('/js/state.js');
const layer = state.doc.layers[state.doc.active];
const ctx = documentOps.cv(layer).getContext('2d');
ctx.fillStyle = '#2060c0';
ctx.fillRect(0, 0, 400, 240);
return state.tool;
JS
)
[ "$result" = '"brush"' ] || fail "the tool before the eraser is $result"
stroke_row 120
result=$(page_run page <<'JS'
const documentOps = await import('/js/core/document.js');
const { state } = await import('/js/state.js');
const ctx = documentOps.cv(state.doc.layers[state.doc.active]).getContext('2d');
return [ctx.getImageData(200, 120, 1, 1).data[3], ctx.getImageData(200, 20, 1, 1).data[3], state.tool,
  document.querySelector('#tools .tool-btn.on')?.dataset.tool].join(' ');
JS
)
[ "$result" = '"0 255 brush brush"' ] || fail "after the eraser end (erased alpha, untouched alpha, tool, toolbar): $result"
if page_output page | grep -E 'CONSOLE([A-Z ]*) ERROR'; then fail "the page reported errors"; fi
echo "pen samples reach the page in the real window and strokes follow their pressure"

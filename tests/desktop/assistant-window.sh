# One assistant request in the real WebKitGTK window against a fake Claude
# Code: the reply's SVG drawings land on their layers and the "filter" op runs
# (computed in JS there, since that canvas has no filter). A second request
# reads the result back from the context text the page sends.
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/page.sh"

console() { cat "$T/page.out" "$T/page.err" 2>/dev/null; }
mkdir -p "$T/elsewhere" "$T/fake"
printf '%s' '{"thumb":"","app":"Ombrel","format":"brv","version":1,"width":400,"height":300,"active":0,"layers":[]}' >"$T/elsewhere/Moon.brv"

# The fake Claude Code keeps each message it is given and prints a chosen result.
cat >"$T/fake/claude" <<EOF
#!/bin/sh
n=\$(ls '$T/fake' | grep -c '^stdin-')
cat > '$T/fake/stdin-'\$((n + 1))'.txt'
cat '$T/fake/answer.json'
EOF
chmod +x "$T/fake/claude"
# The first answer: layer A drawn and then filtered to nearly nothing, layer B drawn.
python3 - "$T/fake/answer.json" <<'PY'
import json, sys
svg = "<svg xmlns='http://www.w3.org/2000/svg'><rect x='10' y='20' width='50' height='40' fill='#ff0000'/></svg>"
ops = [{"op": "new_layer", "name": "A"}, {"op": "draw_svg", "svg": svg},
       {"op": "filter", "css": "opacity(0.02) blur(1px)"},
       {"op": "new_layer", "name": "B"}, {"op": "draw_svg", "layer": "@new", "svg": svg}]
result = "```json\n" + json.dumps({"message": "Done", "ops": ops}) + "\n```"
json.dump({"type": "result", "is_error": False, "session_id": "s1", "result": result}, open(sys.argv[1], "w"))
PY

window_id() { xdotool search --onlyvisible --name '^Ombrel$' | head -n 1; }

OMBREL_CLAUDE_EXE="$T/fake/claude" OMBREL_WEBVIEW_CONSOLE=1 start_ombrel page "$T/elsewhere/Moon.brv"
wait_for_page page
wait_window '^Ombrel$' 20 || fail "no window titled Ombrel"
page_until page 30 <<<"const { state } = await import('/js/state.js'); return state.doc?.width === 400;" \
  || fail "the file named on the command line did not open"

# "✦ Claude" sits at the right end of the studio header; opening the drawer focuses the request box.
eval "$(xdotool getwindowgeometry --shell "$(window_id)")"
xdotool windowfocus --sync "$(window_id)" 2>/dev/null || true
xdotool mousemove "$((X + WIDTH - 56))" "$((Y + 18))" click 1
page_until page 10 <<<"return document.activeElement?.id === 'claudeInput';" || fail "the drawer did not open"
xdotool type --delay 30 'paint it'
xdotool key Return
wait_for "[ -s '$T/fake/stdin-1.txt' ]" 60 || fail "no request reached Claude Code (was the drawer opened?)"
grep -q '^CANVAS: 400×300 px (the PNG is scaled to 400×300;' "$T/fake/stdin-1.txt" || fail "the first request lacks the canvas line"
page_until page 30 <<'JS' || fail "the first reply was not handled"
const { state } = await import('/js/state.js');
return !state.claudeBusy && state.doc.layers.some((l) => l.name === 'B') && document.activeElement?.id === 'claudeInput';
JS

# The second request describes the layers the first reply made.
printf '{"type":"result","is_error":false,"session_id":"s1","result":"Nice."}' >"$T/fake/answer.json"
xdotool type --delay 30 'again'
xdotool key Return
wait_for "[ -s '$T/fake/stdin-2.txt' ]" 60 || fail "the second request did not reach Claude Code"
grep -Eq '^- "B" \[ACTIVE\]: visible, opacity 100%, blend Normal, content x [0-9]+–[0-9]+, y [0-9]+–[0-9]+$' "$T/fake/stdin-2.txt" \
  || { cat "$T/fake/stdin-2.txt"; fail "the SVG was not drawn on layer B"; }
grep -q '^- "A": visible, opacity 100%, blend Normal, content empty$' "$T/fake/stdin-2.txt" \
  || { cat "$T/fake/stdin-2.txt"; fail "the filter did not run on layer A"; }
if console | grep -E 'CONSOLE([A-Z ]*) ERROR'; then fail "the page reported errors"; fi
echo "an assistant request changes the picture in the real window"

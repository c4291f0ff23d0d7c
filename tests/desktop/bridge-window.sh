# The desktop bridge in the real WebKitGTK window: a project file named on
# the command line from another folder opens in the page; after a change a
# close request shows the Leave dialog, Escape keeps the window, and Enter
# saves the artwork into the projects folder and closes the window. A clean
# document closes at once.
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/page.sh"

console() { cat "$T/page.out" "$T/page.err" 2>/dev/null; }
projects="$HOME/Documents/Ombrel Projects"
mkdir -p "$T/elsewhere"
printf '%s' '{"thumb":"","app":"Ombrel","format":"brv","version":1,"width":400,"height":300,"active":0,"layers":[]}' >"$T/elsewhere/Dune.brv"

# The window's centre in screen pixels, and input aimed at the window.
window_id() { xdotool search --onlyvisible --name '^Ombrel$' | head -n 1; }
centre() {
  eval "$(xdotool getwindowgeometry --shell "$(window_id)")"
  CX=$((X + WIDTH / 2)); CY=$((Y + HEIGHT / 2))
}
key() { xdotool windowfocus --sync "$(window_id)" 2>/dev/null || true; xdotool key "$1"; }

OMBREL_WEBVIEW_CONSOLE=1 start_ombrel page "$T/elsewhere/Dune.brv"
wait_for_page page
wait_window '^Ombrel$' 20 || fail "no window titled Ombrel"
# The bridge fetches and opens the handed-over file.
page_until page 30 <<<"const { state } = await import('/js/state.js'); return state.doc?.width === 400;" \
  || fail "the handed-over file did not open"

# A stroke across the canvas makes the opened document dirty.
centre
xdotool mousemove "$((CX - 80))" "$CY" mousedown 1
for dx in -60 -40 -20 0 20 40 60 80; do xdotool mousemove "$((CX + dx))" "$((CY + dx / 4))"; sleep 0.05; done
xdotool mouseup 1
page_until page 10 <<<"const { state } = await import('/js/state.js'); return state.dirty;" \
  || fail "the stroke did not change the opened document"

leave_dialog() { page_until page "$1" <<<"return document.getElementById('leaveDialog')?.open === $2;"; }

# Close request: the Leave dialog holds the window; Escape stays, also past
# the time after which an unanswered request closes the window.
asked=$SECONDS
kill -USR2 "$PID"
leave_dialog 20 true || fail "no Leave dialog on a close request"
key Escape
leave_dialog 10 false || fail "Escape did not take the Leave dialog away"
sleep "$((asked + 4 > SECONDS ? asked + 4 - SECONDS : 0))"
alive "$PID" || fail "the window closed although the artist stayed (was the document opened and changed?)"
[ ! -e "$projects/Dune.brv" ] || fail "something was saved before the artist asked"

# Close request again: Enter in the name field saves under the shown name and closes.
kill -USR2 "$PID"
leave_dialog 20 true || fail "no Leave dialog on the second close request"
key Return
wait_for "! alive $PID" 15 || fail "Save in the Leave dialog did not close the window"
[ -s "$projects/Dune.brv" ] || fail "the opened file was not saved into the projects folder"
grep -q '"width":400' "$projects/Dune.brv" || fail "the saved copy is not the opened document"
if console | grep -E 'CONSOLE([A-Z ]*) ERROR'; then fail "the page reported errors"; fi

# A clean document (the gallery) closes at once on a close request.
OMBREL_WEBVIEW_CONSOLE=1 start_ombrel second
wait_for "page_says second '*CONSOLE*ombrel: booted*'" 60 || fail "the page did not boot the second time"
sleep 1
kill -USR2 "$PID"
wait_for "! alive $PID" 3 || fail "a clean page did not close at once"
echo "bridge opens a handed-over file and answers close requests in the real window"

# Closing a busy window never loses the painting: a close request during a
# save of a large painting is answered while the save runs, the save
# completes and the Leave question appears; a loaded page that does not
# answer in time gets the still-busy question, and the window waits.
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/page.sh"
LIB="$(dirname "$0")/lib"
busy_dialogs() { xdotool search --onlyvisible --name '^Close Ombrel$' 2>/dev/null | wc -l; }

start_ombrel page
wait_for_page page
{ echo "const paintingName = 'Busy close', paintingLayers = 3;"; cat "$LIB/big-painting.js"; cat <<'EOF2'
const wf = await import('/js/features/workflow.js');
wf.saveDoc();  // as Ctrl+S does: the save runs on
return state.saving;
EOF2
} | page_run page | grep -qx true || fail "the save did not start"
# At once: a save of this size ends within a few seconds on a quiet machine,
# and a close after it has nothing left to ask about.
kill -USR2 "$PID"
page_until page 60 <<<"return !!document.getElementById('leaveDialog')?.open;" \
  || fail "the Leave question did not appear"
page_until page 150 <<<"const { state } = await import('/js/state.js'); return !state.saving;" \
  || fail "the save did not end (toast: $(page_run page <<<"return document.getElementById('toast')?.textContent || '';"))"
alive "$PID" || fail "the window was destroyed during the save"
[ "$(busy_dialogs)" -eq 0 ] || fail "the page answered late enough to ask whether it is busy"
file="$HOME/Documents/Ombrel Projects/Busy close.brv"
[ -s "$file" ] || fail "the save did not store the painting"
layers=$(grep -o '"png":"data:image/png;base64,' "$file" | wc -l)
[ "$layers" -eq 3 ] || fail "the stored painting has $layers layers, not 3"
# The stored picture reads back into the same painting.
page_run page <<'EOF2' | grep -qx true || fail "the stored painting does not read back"
const { api } = await import('/js/core/api.js');
const data = await api('/api/project?name=' + encodeURIComponent('Busy close'));
const img = new Image();
img.src = data.layers[1].png;
await img.decode();
const c = document.createElement('canvas');
c.width = img.width; c.height = img.height;
const ctx = c.getContext('2d');
ctx.drawImage(img, 0, 0);
const documentOps = await import('/js/core/document.js');
const { state } = await import('/js/state.js');
const live = documentOps.cv(state.doc.layers[1]).getContext('2d');
for (const [x, y] of [[100, 100], [1200, 1700], [2479, 3507], [700, 2900]]) {
  const a = ctx.getImageData(x, y, 1, 1).data, b = live.getImageData(x, y, 1, 1).data;
  if (a.some((v, i) => Math.abs(v - b[i]) > 1)) return [x, y, [...a], [...b]];
}
return img.width === 2480 && img.height === 3508;
EOF2
kill -9 "$PID"

# A loaded page that stops answering: the artist is asked and the window
# waits; the page's late answer takes the question away.
export OMBREL_TEST_PAGE_URL=about:blank
start_ombrel quiet
wait_window '^Ombrel$' 30 || fail "no window titled Ombrel"
api_get '/api/app/events?after=0&x=1' >/dev/null &  # a page that listens
sleep 0.5
kill -USR2 "$PID"
wait_window '^Close Ombrel$' 10 || fail "no still-busy question"
sleep 2
alive "$PID" || fail "the window closed while the artist was asked"
api_post '/api/app/ack?id=1' >/dev/null
wait_for '[ "$(busy_dialogs)" -eq 0 ]' 5 || fail "the question stayed after the page answered"
alive "$PID" || fail "the window closed after the page answered"

# Asked again, the artist closes without saving.
kill -USR2 "$PID"
wait_window '^Close Ombrel$' 10 || fail "no still-busy question the second time"
dialog=$(xdotool search --onlyvisible --name '^Close Ombrel$' | head -n 1)
xdotool windowfocus --sync "$dialog" key --window "$dialog" alt+c
wait_for "! alive $PID" 10 || fail "Close without saving did not close the window"
echo "a busy window is waited for and closes only when the artist says so"

# The real window opens on the local server with the API key and the page
# loads from it, the key gone from its address.
source "$(dirname "$0")/lib/common.sh"

OMBREL_WEBVIEW_CONSOLE=1 start_ombrel first
wait_for "log_has '*ombrel: page loaded http://127.0.0.1:$PORT/' '$T/first.out'" 60 || fail "the page did not load"
wait_window '^Ombrel$' 10 || fail "no window titled Ombrel"
! grep -q 'page failed to load' "$T/first.out" || fail "a load failed"
api_get /api/app/info | grep -q '"desktop":true' || fail "info route"

# A termination signal closes the window and ends the program.
kill -TERM "$PID"
wait_for "! alive $PID" 10 || fail "SIGTERM did not end the windowed program"
# A display that cannot be opened: the program serves without a window and says so.
DISPLAY=:9999 start_ombrel nodisplay
grep -q "couldn't open a window (cannot open the display), so it serves without one" "$T/nodisplay.err" \
  || fail "no word about serving without a window"
api_get /api/app/info | grep -q '"desktop":true' || fail "the window-less server does not answer"
kill -TERM "$PID"
wait_for "! alive $PID" 10 || fail "SIGTERM did not end the window-less program"
echo "window boots, page loads; without a display it serves"

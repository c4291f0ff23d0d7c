# The real window opens on the local server with the API key and the page
# loads from it, the key gone from its address.
source "$(dirname "$0")/lib/common.sh"

OMBREL_WEBVIEW_CONSOLE=1 start_ombrel first
wait_for "grep -q 'ombrel: page loaded http://127.0.0.1:$PORT/\$' '$T/first.out'" 60 || fail "the page did not load"
wait_for '[ "$(main_windows)" -ge 1 ]' 10 || fail "no window titled Ombrel"
! grep -q 'page failed to load' "$T/first.out" || fail "a load failed"
api_get /api/app/info | grep -q '"desktop":true' || fail "info route"

# A termination signal closes the window and ends the program.
kill -TERM "$PID"
wait_for "! alive $PID" 10 || fail "SIGTERM did not end the windowed program"
echo "window boots, page loads"

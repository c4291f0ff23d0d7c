# The page boots in the real WebKitGTK window without uncaught errors: the
# web view writes the page's console to standard output for this run only.
source "$(dirname "$0")/lib/common.sh"

# The web process may write the console to either stream; read both.
console() { cat "$T/page.out" "$T/page.err" 2>/dev/null; }

OMBREL_WEBVIEW_CONSOLE=1 start_ombrel page
wait_for "log_has '*CONSOLE*ombrel: booted*' '$T/page.out' '$T/page.err'" 60 || fail "the page did not report 'ombrel: booted'"
# Errors raised just after start-up (a failed request, a late module) show up within a moment.
sleep 2
if console | grep -E 'CONSOLE([A-Z ]*) ERROR'; then
  fail "the page reported errors in the WebKitGTK window"
fi
alive "$PID" || fail "Ombrel ended while the page booted"
kill -TERM "$PID"
wait_for "! alive $PID" 10 || fail "SIGTERM did not end the windowed program"
echo "page boots in WebKitGTK without errors"

# When the page's engine process crashes, the window loads the page again
# and tells the artist, instead of staying blank.
source "$(dirname "$0")/lib/common.sh"

# The number of times the page booted.
boots() { log_lines '*CONSOLE*ombrel: booted*' "$T/page.out" "$T/page.err"; BOOTS=${#LOG_LINES[@]}; }

OMBREL_WEBVIEW_CONSOLE=1 start_ombrel page
wait_for 'boots; ((BOOTS >= 1))' 60 || fail "the page did not boot"
engine=$(pgrep -P "$PID" -f WebKitWebProcess | head -n 1)
[ -n "$engine" ] || fail "no web process under the window"
kill -KILL "$engine"
wait_for 'boots; ((BOOTS >= 2))' 60 || fail "the page was not loaded again after its process crashed"
wait_window "^Ombrel's page stopped\$" 10 || fail "the artist was not told"
alive "$PID" || fail "Ombrel ended with its page"
echo "a crashed page is loaded again and the artist is told"

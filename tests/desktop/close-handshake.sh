# Closing the window is held back until the page answers: it stays open
# after an acknowledgement, closes on close-now, and closes by itself about
# three seconds after a request nobody acknowledged.
source "$(dirname "$0")/lib/common.sh"
export OMBREL_TEST_HOOKS=1 OMBREL_TEST_PAGE_URL=about:blank

start_ombrel first
wait_for '[ "$(main_windows)" -ge 1 ]' 30 || fail "no window titled Ombrel"

kill -USR2 "$PID"
events=$(api_get '/api/app/events?after=0')
echo "$events" | grep -q '"id":1,"type":"close-request"' || fail "no close-request event: $events"
api_post /api/app/ack | grep -q '"ok":true' || fail "ack"
sleep 4
alive "$PID" || fail "the window closed although the page acknowledged"

# The artist stayed; a second request is a new event.
kill -USR2 "$PID"
api_get '/api/app/events?after=1' | grep -q '"id":2,"type":"close-request"' || fail "no second close-request"
api_post /api/app/ack >/dev/null
api_post /api/app/close-now | grep -q '"ok":true' || fail "close-now"
wait_for "! alive $PID" 10 || fail "close-now did not close the window"

# Nobody answers: the window closes after the grace time.
start_ombrel second
wait_for '[ "$(main_windows)" -ge 1 ]' 30 || fail "no window titled Ombrel"
start=$SECONDS
kill -USR2 "$PID"
sleep 1.5
alive "$PID" || fail "closed before the grace time"
wait_for "! alive $PID" 10 || fail "an unanswered close request did not close the window"
elapsed=$((SECONDS - start))
((elapsed >= 2 && elapsed <= 6)) || fail "closed after ${elapsed}s, expected about 3"
echo "close handshake holds, acknowledges and times out"

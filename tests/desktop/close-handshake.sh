# Closing the window is held back until the page answers: it stays open
# after an acknowledgement, closes on close-now, and closes by itself about
# three seconds after a request nobody acknowledged.
source "$(dirname "$0")/lib/common.sh"
export OMBREL_TEST_HOOKS=1 OMBREL_TEST_PAGE_URL=about:blank

start_ombrel first
wait_window '^Ombrel$' 30 || fail "no window titled Ombrel"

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
# The program may end before its answer is on the way (the page ignores
# it): an answer, when one comes, must say ok.
answer=$(api_post /api/app/close-now 2>/dev/null)
[ -z "$answer" ] || echo "$answer" | grep -q '"ok":true' || fail "close-now answered: $answer"
wait_for "! alive $PID" 10 || fail "close-now did not close the window"

# Two close requests about two seconds apart, each answered by its id within
# a second; the second answer comes after the first request's grace time has
# run out. The first request's timer must not close the window because a
# second request came after its answer.
start_ombrel race
wait_window '^Ombrel$' 30 || fail "no window titled Ombrel"
# Sleeps until $1 seconds after the first request.
at() { sleep "$(awk -v t0="$t0" -v at="$1" -v now="${EPOCHREALTIME/,/.}" 'BEGIN { d = t0 + at - now; print (d > 0 ? d : 0) }')"; }
t0=${EPOCHREALTIME/,/.}
kill -USR2 "$PID"
wait_for "api_get '/api/app/events?after=0' | grep -q '\"id\":1,\"type\":\"close-request\"'" 1 || fail "no first close-request"
api_post '/api/app/ack?id=1' | grep -q '"ok":true' || fail "ack of the first request"
at 2.2
kill -USR2 "$PID"
wait_for "api_get '/api/app/events?after=1' | grep -q '\"id\":2,\"type\":\"close-request\"'" 1 || fail "no second close-request"
at 3.1
api_post '/api/app/ack?id=2' | grep -q '"ok":true' || fail "ack of the second request"
at 6
alive "$PID" || fail "the window closed although the page answered both close requests"
api_post /api/app/close-now >/dev/null
wait_for "! alive $PID" 10 || fail "close-now did not close the window"

# Nobody answers: the window closes after the grace time.
start_ombrel second
wait_window '^Ombrel$' 30 || fail "no window titled Ombrel"
start=$SECONDS
kill -USR2 "$PID"
sleep 1.5
alive "$PID" || fail "closed before the grace time"
wait_for "! alive $PID" 10 || fail "an unanswered close request did not close the window"
elapsed=$((SECONDS - start))
((elapsed >= 2 && elapsed <= 6)) || fail "closed after ${elapsed}s, expected about 3"
echo "close handshake holds, acknowledges and times out"

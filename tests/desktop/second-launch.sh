# A second launch with a project file hands the file to the running copy and
# ends; no second window appears.
source "$(dirname "$0")/lib/common.sh"

start_ombrel first
wait_window '^Ombrel$' 30 || fail "no window titled Ombrel"
windows=$(main_windows)

mkdir -p "$T/elsewhere"
echo '{}' >"$T/elsewhere/cat.brv"
# A relative path is read from the folder the second copy was started in.
(cd "$T/elsewhere" && timeout 20 "$OMBREL_BIN" ./cat.brv >"$T/second.out" 2>"$T/second.err") || fail "second copy did not end with 0"
alive "$PID" || fail "the first copy ended"

expected=$(realpath "$T/elsewhere/cat.brv")
events=$(api_get '/api/app/events?after=0')
echo "$events" | grep -q "\"path\":\"$expected\"" || fail "no open-file event for $expected: $events"
echo "$events" | grep -q '"type":"open-file"' || fail "wrong event type: $events"
[ "$(main_windows)" = "$windows" ] || fail "a second window appeared"
api_get "/api/app/file?path=$expected" | grep -q '{}' || fail "the announced file cannot be read"
echo "second launch handed over its file"

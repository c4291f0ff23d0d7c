# Drives the page in the window: start Ombrel with OMBREL_TEST_HOOKS=1 and
# OMBREL_TEST_SCRIPT="$SCRIPT"; page_run then runs script text in the page
# as the body of an async function and prints the JSON it resolves to.
SCRIPT="$T/script.js"
export OMBREL_TEST_SCRIPT="$SCRIPT" OMBREL_TEST_HOOKS=1 OMBREL_WEBVIEW_CONSOLE=1

# All output of copy $1 (the web process may write to either stream).
page_output() { cat "$T/$1.out" "$T/$1.err" 2>/dev/null; }

# Runs the text on standard input in the page of copy $1 (PID) and prints
# its result; fails the test when the script throws or gives no answer
# within $2 seconds (default 60).
page_run() {
  local name=$1 limit=${2:-60} before
  cat >"$SCRIPT"
  before=$(page_output "$name" | grep -c '^ombrel: script ' || true)
  kill -USR1 "$PID"
  wait_for "[ \$(page_output $name | grep -c '^ombrel: script ') -gt $before ]" "$limit" || fail "the page script gave no answer"
  local line
  line=$(page_output "$name" | grep '^ombrel: script ' | tail -n 1)
  case "$line" in
    "ombrel: script result "*) echo "${line#ombrel: script result }" ;;
    *) fail "page script: $line" ;;
  esac
}

# Waits until the page reports that it booted.
wait_for_page() {
  wait_for "page_output $1 | grep -q 'CONSOLE.*ombrel: booted'" 60 || fail "the page did not boot"
}

# Waits up to $2 seconds until the script on standard input returns true in
# the page of copy $1. Each look gets a few seconds: a script sent while the
# web view is busy can go unanswered, and the next look asks anew.
page_until() {
  local name=$1 limit=$2 script deadline
  script=$(cat)
  deadline=$((SECONDS + limit))
  until (page_run "$name" 5 <<<"$script" | grep -qx true); do
    ((SECONDS < deadline)) || return 1
    sleep 0.2
  done
}

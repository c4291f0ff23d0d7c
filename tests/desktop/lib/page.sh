# Drives the page in the window: start Ombrel with OMBREL_TEST_HOOKS=1 and
# OMBREL_TEST_SCRIPT="$SCRIPT"; page_run then runs script text in the page
# as the body of an async function and prints the JSON it resolves to.
SCRIPT="$T/script.js"
export OMBREL_TEST_SCRIPT="$SCRIPT" OMBREL_TEST_HOOKS=1 OMBREL_WEBVIEW_CONSOLE=1

# All output of copy $1 (the web process may write to either stream).
page_output() { cat "$T/$1.out" "$T/$1.err" 2>/dev/null; }

# Whether a line of copy $1's output matches the shell pattern $2 (whole
# line), looked at without starting a process.
page_says() { log_has "$2" "$T/$1.out" "$T/$1.err"; }

# The page scripts' answers in copy $1's output, oldest first, into LOG_LINES.
script_answers() { log_lines 'ombrel: script *' "$T/$1.out" "$T/$1.err"; }

# Runs the text on standard input in the page of copy $1 (PID) and prints
# its result; fails the test when the script throws or gives no answer
# within $2 seconds (default 60).
page_run() {
  local name=$1 limit=${2:-60} before script=''
  IFS= read -r -d '' script || true
  printf '%s' "$script" >"$SCRIPT"
  script_answers "$name"
  before=${#LOG_LINES[@]}
  kill -USR1 "$PID"
  wait_for 'script_answers "$name"; ((${#LOG_LINES[@]} > before))' "$limit" || fail "the page script gave no answer"
  local line=${LOG_LINES[-1]}
  case "$line" in
    "ombrel: script result "*) echo "${line#ombrel: script result }" ;;
    *) fail "page script: $line" ;;
  esac
}

# Waits until the page reports that it booted.
wait_for_page() {
  wait_for "page_says $1 '*CONSOLE*ombrel: booted*'" 60 || fail "the page did not boot"
}

# Waits up to $2 seconds until the script on standard input returns true in
# the page of copy $1. Each look gets a few seconds: a script sent while the
# web view is busy can go unanswered, and the next look asks anew.
page_until() {
  local name=$1 limit=$2 script deadline
  script=$(cat)
  deadline=$((SECONDS + limit))
  until [ "$(page_run "$name" 5 <<<"$script")" = true ]; do
    ((SECONDS < deadline)) || return 1
    nap 0.2
  done
}

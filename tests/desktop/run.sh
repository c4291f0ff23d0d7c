#!/usr/bin/env bash
# Runs every desktop smoke test in this folder, each on its own virtual X
# display with its own home and server, two at a time (DESKTOP_JOBS), and
# fails when any fails. Each test's output is shown whole when it ends.
set -uo pipefail
cd "$(dirname "$0")"
export OMBREL_BIN=${OMBREL_BIN:-$(cd ../.. && pwd)/build/ombrel}
jobs=${DESKTOP_JOBS:-2}
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# The longest tests first, so that the last ones to end are short.
tests=(save-open.sh close-busy.sh native-pen.sh)
for t in *.sh; do
  [[ $t = run.sh || " ${tests[*]} " = *" $t "* ]] || tests+=("$t")
done

# Runs test $1 into its log and notes its exit status and time. The time
# limit only ends a hung test: two at a time on a loaded machine, the
# longest took two and a half minutes. The display never resets when its
# last window goes: a test that closes one window and opens the next at once
# could otherwise find it resetting and fail to connect.
run_one() {
  local start=$SECONDS
  timeout -k 10 300 xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" bash "$1" >"$logs/$1.out" 2>&1
  echo "$? $((SECONDS - start))" >"$logs/$1.rc"
}

failed=()
running=()
report() {
  local t=$1 rc s
  read -r rc s <"$logs/$t.rc"
  echo "-- desktop: $t (${s} s)"
  cat "$logs/$t.out"
  [ "$rc" != 124 ] || echo "$t was stopped after ${s} s"
  if [ "$rc" = 0 ]; then echo "ok $t"; else failed+=("$t"); fi
}
# Reports and forgets the tests that ended.
reap() {
  local t still=()
  for t in "${running[@]}"; do
    if [ -e "$logs/$t.rc" ]; then report "$t"; else still+=("$t"); fi
  done
  running=("${still[@]}")
}

for t in "${tests[@]}"; do
  while ((${#running[@]} >= jobs)); do
    wait -n 2>/dev/null || true
    reap
  done
  run_one "$t" &
  running+=("$t")
done
wait
reap

if ((${#failed[@]})); then
  echo "desktop tests failed: ${failed[*]}"
  exit 1
fi

#!/usr/bin/env bash
# Runs every desktop smoke test in this folder, each on its own virtual X
# display, and fails when any fails.
set -uo pipefail
cd "$(dirname "$0")"
export OMBREL_BIN=${OMBREL_BIN:-$(cd ../.. && pwd)/build/ombrel}
failed=()
for t in *.sh; do
  [ "$t" = run.sh ] && continue
  echo "-- desktop: $t"
  if timeout -k 10 180 xvfb-run -a -s "-screen 0 1920x1080x24" bash "$t"; then
    echo "ok $t"
  else
    failed+=("$t")
  fi
done
if ((${#failed[@]})); then
  echo "desktop tests failed: ${failed[*]}"
  exit 1
fi

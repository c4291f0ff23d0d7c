# Helpers for the desktop smoke tests: a private home, runtime and download
# folder, starting Ombrel, talking to its server and waiting for things.
set -euo pipefail

T=$(mktemp -d)
export HOME="$T/home" XDG_CONFIG_HOME="$T/home/.config" XDG_RUNTIME_DIR="$T/run" XDG_DOWNLOAD_DIR="$T/downloads"
export NO_AT_BRIDGE=1
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_DOWNLOAD_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
PIDS=()

cleanup() {
  for p in "${PIDS[@]}"; do
    kill -9 "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  rm -rf "$T"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  for f in "$T"/*.out "$T"/*.err; do
    [ -f "$f" ] && { echo "--- $f"; tail -n 30 "$f"; }
  done
  exit 1
}

# Waits up to $2 seconds (default 30) for the command $1 to succeed.
wait_for() {
  local deadline=$((SECONDS + ${2:-30}))
  until eval "$1"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.2
  done
}

# Starts Ombrel as copy $1 (logs in $T/$1.out and $T/$1.err) with the rest
# of the arguments; sets PID, PORT and KEY (the API key from the address).
start_ombrel() {
  local name=$1
  shift
  "$OMBREL_BIN" "$@" >"$T/$name.out" 2>"$T/$name.err" &
  PID=$!
  PIDS+=("$PID")
  wait_for "grep -qs 'Ombrel is serving at' '$T/$name.out'" 30 || fail "$name did not start its server"
  PORT=$(sed -n 's|.*http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$T/$name.out" | head -n 1)
  KEY=$(sed -n 's|.*http://127.0.0.1:[0-9]*/?key=\([0-9a-f]*\).*|\1|p' "$T/$name.out" | head -n 1)
}

api_get() { curl -sS --max-time 30 -H "X-Ombrel-Key: $KEY" "http://127.0.0.1:$PORT$1"; }
api_post() { curl -sS --max-time 30 -H "X-Ombrel-Key: $KEY" -X POST -d '' "http://127.0.0.1:$PORT$1"; }

alive() { kill -0 "$1" 2>/dev/null; }
main_windows() { xdotool search --onlyvisible --name '^Ombrel$' 2>/dev/null | wc -l; }

# Helpers for the desktop smoke tests: a private home, runtime and download
# folder, starting Ombrel, talking to its server and waiting for things.
set -euo pipefail

T=$(mktemp -d)
export HOME="$T/home" XDG_CONFIG_HOME="$T/home/.config" XDG_RUNTIME_DIR="$T/run" XDG_DOWNLOAD_DIR="$T/downloads"
export NO_AT_BRIDGE=1
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_DOWNLOAD_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
PIDS=()

# Ends every copy started, its web view's processes first (they outlive a
# killed parent for a moment and may still be writing into the private
# home), then removes the private folders. A copy started by another
# program (a file opened by type) can still be ending, so a folder it is
# writing in is removed once more after a pause.
cleanup() {
  for p in "${PIDS[@]}"; do
    pkill -9 -P "$p" 2>/dev/null || true
    kill -9 "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  rm -rf "$T" 2>/dev/null || { nap 1; rm -rf "$T"; }
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  for f in "$T"/*.out "$T"/*.err; do
    [ -f "$f" ] && { echo "--- $f"; tail -n 30 "$f"; }
  done
  exit 1
}

# A pause of $1 seconds that starts no process: a read that times out on a
# pipe nobody writes to. Every process started costs the loaded machine
# several milliseconds of processor time, and the waits below look often.
exec {NAP_FD}<> <(:)
nap() { read -r -t "$1" -u "$NAP_FD" _ || true; }

# Waits up to $2 seconds (default 30) for the command $1 to succeed.
wait_for() {
  local deadline=$((SECONDS + ${2:-30}))
  until eval "$1"; do
    ((SECONDS < deadline)) || return 1
    nap 0.2
  done
}

# The lines of the files $2... (in turn) that match the shell pattern $1
# (whole line), into LOG_LINES. They are read in the shell itself, so that a
# wait can look at a log often without starting a process each time.
log_lines() {
  local pattern=$1 file line lines
  shift
  LOG_LINES=()
  for file in "$@"; do
    [ -f "$file" ] || continue
    mapfile -t lines <"$file"
    for line in "${lines[@]}"; do
      [[ $line == $pattern ]] && LOG_LINES+=("$line")
    done
  done
  return 0
}

# Whether a line of the files $2... matches the shell pattern $1.
log_has() { log_lines "$@"; ((${#LOG_LINES[@]} > 0)); }

# Waits up to $2 seconds for a shown window whose title matches the regular
# expression $1: xdotool keeps looking by itself, instead of one xdotool
# run (a tenth of a second of processor time) per look.
wait_window() { timeout "$2" xdotool search --sync --onlyvisible --name "$1" >/dev/null 2>&1; }

# Starts Ombrel as copy $1 (logs in $T/$1.out and $T/$1.err) with the rest
# of the arguments; sets PID, PORT and KEY (the API key from the address).
start_ombrel() {
  local name=$1
  shift
  "$OMBREL_BIN" "$@" >"$T/$name.out" 2>"$T/$name.err" &
  PID=$!
  PIDS+=("$PID")
  wait_for "log_has '*Ombrel is serving at*' '$T/$name.out'" 30 || fail "$name did not start its server"
  PORT=$(sed -n 's|.*http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$T/$name.out" | head -n 1)
  KEY=$(sed -n 's|.*http://127.0.0.1:[0-9]*/?key=\([0-9a-f]*\).*|\1|p' "$T/$name.out" | head -n 1)
}

api_get() { curl -sS --max-time 30 -H "X-Ombrel-Key: $KEY" "http://127.0.0.1:$PORT$1"; }
api_post() { curl -sS --max-time 30 -H "X-Ombrel-Key: $KEY" -X POST -d '' "http://127.0.0.1:$PORT$1"; }

alive() { kill -0 "$1" 2>/dev/null; }
main_windows() { xdotool search --onlyvisible --name '^Ombrel$' 2>/dev/null | wc -l; }

# make install's script puts the program, its desktop entry, the project MIME
# type and the icons in place; opening a .brv file the way a file manager
# does hands it to the running Ombrel; --uninstall takes it all away.
source "$(dirname "$0")/lib/common.sh"
root=$(cd "$(dirname "$0")/../.." && pwd)
prefix="$T/prefix dir"
export XDG_DATA_HOME="$prefix/share" XDG_DATA_DIRS=/usr/share

PREFIX="$prefix" BUILD="$(dirname "$OMBREL_BIN")" "$root/packaging/linux/install.sh" >"$T/install.out" 2>&1 ||
  fail "install failed: $(cat "$T/install.out")"
entry="$prefix/share/applications/com.tolmere.ombrel.desktop"
[ -x "$prefix/bin/ombrel" ] || fail "program not installed"
desktop-file-validate "$entry" || fail "invalid desktop entry"
grep -qx "Exec=\"$prefix/bin/ombrel\" %f" "$entry" || fail "Exec line: $(grep Exec "$entry")"
grep -q '^application/x-ombrel-project:\*\.brv$' "$prefix/share/mime/globs2" ||
  grep -q ':application/x-ombrel-project:\*\.brv' "$prefix/share/mime/globs2" || fail "MIME glob missing"
for s in 16 48 256; do
  [ -s "$prefix/share/icons/hicolor/${s}x${s}/apps/com.tolmere.ombrel.png" ] || fail "no ${s}px icon"
done
[ -s "$prefix/share/icons/hicolor/scalable/apps/com.tolmere.ombrel.svg" ] || fail "no scalable icon"

if command -v gio >/dev/null; then
  mkdir -p "$T/projects"
  echo '{}' >"$T/projects/Fox.brv"
  [ "$(gio info -a standard::content-type "$T/projects/Fox.brv" | sed -n 's/.*standard::content-type: //p')" = \
    application/x-ombrel-project ] || fail "a .brv file is not seen as an Ombrel project"
  OMBREL_BIN="$prefix/bin/ombrel" start_ombrel first
  wait_window '^Ombrel$' 30 || fail "no window titled Ombrel"
  gio open "$T/projects/Fox.brv" || fail "gio open failed"
  wait_for "api_get '/api/app/events?after=0' | grep -q 'Fox.brv'" 20 || fail "the opened file did not reach Ombrel"
  alive "$PID" || fail "the running copy ended"
fi

PREFIX="$prefix" "$root/packaging/linux/install.sh" --uninstall >/dev/null 2>&1 || fail "uninstall failed"
left=$(find "$prefix" -name 'com.tolmere.ombrel*' -o -name ombrel -type f)
[ -z "$left" ] || fail "left behind: $left"
echo "install, open by file type and uninstall work"

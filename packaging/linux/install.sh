#!/usr/bin/env bash
# Installs Ombrel for the desktop: the program, its desktop entry, the MIME
# type of project files (*.brv) and the icons, then refreshes the desktop and
# MIME databases so that double-clicking a project opens it in Ombrel.
#   PREFIX  where to install (default ~/.local)
#   BUILD   the build folder holding the program (default build)
#   --uninstall removes what an install put there.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
PREFIX=${PREFIX:-$HOME/.local}
BUILD=${BUILD:-build}
case "$BUILD" in /*) ;; *) BUILD="$root/$BUILD" ;; esac

id=com.tolmere.ombrel
bin="$PREFIX/bin/ombrel"
apps="$PREFIX/share/applications"
mime="$PREFIX/share/mime"
icons="$PREFIX/share/icons/hicolor"
sizes=(16 24 32 48 64 128 256 512)

refresh() {
  if command -v update-desktop-database >/dev/null; then update-desktop-database -q "$apps" || true; fi
  if command -v update-mime-database >/dev/null; then update-mime-database "$mime" || true; fi
  if command -v gtk-update-icon-cache >/dev/null && [ -f "$icons/index.theme" ]; then
    gtk-update-icon-cache -q -t "$icons" || true
  fi
}

if [ "${1:-}" = "--uninstall" ]; then
  rm -f "$bin" "$apps/$id.desktop" "$mime/packages/$id.xml" "$icons/scalable/apps/$id.svg"
  for s in "${sizes[@]}"; do rm -f "$icons/${s}x${s}/apps/$id.png"; done
  mkdir -p "$apps" "$mime/packages"
  refresh
  echo "Ombrel removed from $PREFIX"
  exit 0
fi

if [ ! -x "$BUILD/ombrel" ]; then
  echo "No program at $BUILD/ombrel: run make build first." >&2
  exit 1
fi
# The entry names the program by its full path; keep that path free of the
# characters a desktop entry would need escaped.
if [[ "$bin" =~ [\"\`\$\\] ]]; then
  echo "Cannot install under $PREFIX: the path holds a quote, backquote, dollar or backslash." >&2
  exit 1
fi

install -Dm755 "$BUILD/ombrel" "$bin"
mkdir -p "$apps"
sed "s|^Exec=ombrel %f|Exec=\"$bin\" %f|" "$here/$id.desktop" >"$apps/$id.desktop.tmp"
chmod 644 "$apps/$id.desktop.tmp"
mv "$apps/$id.desktop.tmp" "$apps/$id.desktop"
install -Dm644 "$here/$id.xml" "$mime/packages/$id.xml"
install -Dm644 "$root/public/icon.svg" "$icons/scalable/apps/$id.svg"
if command -v rsvg-convert >/dev/null; then
  for s in "${sizes[@]}"; do
    mkdir -p "$icons/${s}x${s}/apps"
    rsvg-convert -w "$s" -h "$s" "$root/public/icon.svg" -o "$icons/${s}x${s}/apps/$id.png"
  done
else
  echo "rsvg-convert is missing: only the scalable icon was installed." >&2
fi
refresh
echo "Ombrel installed in $PREFIX (program: $bin)"

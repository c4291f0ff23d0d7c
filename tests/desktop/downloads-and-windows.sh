# Downloads from the page land in the download folder under their own names,
# never over an existing file, and window.open gives a second window.
source "$(dirname "$0")/lib/common.sh"

echo "old" >"$XDG_DOWNLOAD_DIR/cat.brv"
cat >"$T/page.html" <<'HTML'
<!doctype html><title>test page</title>
<script>
function save(name, text) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(new Blob([text], {type: 'application/json'}));
  a.download = name;
  document.body.appendChild(a);
  a.click();
}
addEventListener('load', () => {
  save('cat.brv', 'first');
  setTimeout(() => save('cat.brv', 'second'), 1500);
  setTimeout(() => save('palette.gpl', 'GIMP Palette'), 3000);
  setTimeout(() => {
    const w = window.open('', '_blank');
    w.document.write('<title>Print view</title><p>print me</p>');
    w.document.close();
  }, 4000);
});
</script>
HTML
OMBREL_TEST_HOOKS=1 OMBREL_TEST_PAGE_URL="file://$T/page.html" start_ombrel first
wait_for "[ -s '$XDG_DOWNLOAD_DIR/palette.gpl' ]" 30 || fail "downloads did not arrive: $(ls "$XDG_DOWNLOAD_DIR")"
wait_for "[ -s '$XDG_DOWNLOAD_DIR/cat (2).brv' ]" 30 || fail "second download missing: $(ls "$XDG_DOWNLOAD_DIR")"
[ "$(cat "$XDG_DOWNLOAD_DIR/cat.brv")" = old ] || fail "an existing file was overwritten"
contents="$(cat "$XDG_DOWNLOAD_DIR/cat (1).brv") $(cat "$XDG_DOWNLOAD_DIR/cat (2).brv")"
[ "$contents" = "first second" ] || fail "downloads hold: $contents"
wait_window '^Print view$' 20 || fail "window.open gave no window"
alive "$PID" || fail "Ombrel ended"
echo "downloads kept apart, window.open opens a window"

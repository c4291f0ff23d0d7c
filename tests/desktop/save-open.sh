# Saving and opening a large painting in the real window: the save writes
# every layer, the page keeps answering while it runs, and opening the
# stored project gives back the same pixels in every layer.
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/page.sh"
LIB="$(dirname "$0")/lib"

start_ombrel page
wait_for_page page
{ echo "const paintingName = 'Round trip', paintingLayers = 3;"; cat "$LIB/big-painting.js"; cat <<'EOF2'
const wf = await import('/js/features/workflow.js');
// Frames on screen, each followed by what waits for it (the tab's label).
const shown = async (n) => { for (let i = 0; i < n; i++) await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))); };
// the new painting's first showing on screen is not part of the save
await shown(3);
// the longest gap between timer ticks while the save runs
// and, apart, after it ended (the label and the toast drawn)
let last = performance.now(), hold = 0, endHold = 0, ended = false, on = true;
const tick = () => {
  const t = performance.now();
  hold = Math.max(hold, t - last);
  if (ended) endHold = Math.max(endHold, t - last);
  last = t;
  if (on) setTimeout(tick, 0);
};
setTimeout(tick, 0);
const t0 = performance.now();
const saved = await wf.saveDoc();
const ms = Math.round(performance.now() - t0);
ended = true;
// the end of the save is on screen too: the label and the toast
await shown(3);
on = false;
console.log(`ombrel: desktop save ${ms} ms, longest hold ${Math.round(hold)} ms, at the end ${Math.round(endHold)} ms`);
return saved;
EOF2
} | page_run page 150 | grep -qx true || fail "the save did not succeed"
file="$HOME/Documents/Ombrel Projects/Round trip.brv"
[ -s "$file" ] || fail "the save did not store the painting"
layers=$(grep -o '"png":"data:image/png;base64,' "$file" | wc -l)
[ "$layers" -eq 3 ] || fail "the stored painting has $layers layers, not 3"
# Stored pictures keep straight colours and the canvas keeps them
# premultiplied, so a faint pixel's colour may come back one premultiplied
# step off (the window's engine rounds down when it reads a picture).
page_run page 150 <<'EOF2' | grep -qx true || fail "the opened painting differs from the saved one"
const documentOps = await import('/js/core/document.js');
const { state } = await import('/js/state.js');
const wf = await import('/js/features/workflow.js');
const read = () => state.doc.layers.map((l) => documentOps.cv(l).getContext('2d').getImageData(0, 0, 2480, 3508).data);
const before = read();
const t0 = performance.now();
if (!(await wf.openDoc('Round trip'))) return 'not opened';
console.log(`ombrel: desktop open ${Math.round(performance.now() - t0)} ms`);
const after = read();
// a colour may be one premultiplied step off (255 / alpha), the alpha not at all
let worst = 0, bad = null;
before.forEach((px, i) => {
  for (let k = 0; k < px.length; k += 4) {
    const a = px[k + 3];
    for (let c = 0; c < 4; c++) {
      const d = Math.abs(px[k + c] - after[i][k + c]);
      worst = Math.max(worst, d);
      if (!bad && d > (c === 3 ? 0 : Math.ceil(255 / Math.max(1, a)))) bad = [i, [...px.slice(k, k + 4)], [...after[i].slice(k, k + 4)]];
    }
  }
});
console.log(`ombrel: desktop largest difference ${worst} ${bad ? JSON.stringify(bad) : 'within a step'}`);
return after.length === 3 && !bad;
EOF2
page_output page | grep -o 'ombrel: desktop [a-z ]* [0-9]*.*' | sed 's/".*//'
kill -9 "$PID"

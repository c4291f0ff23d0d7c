# Filters in the real WebKitGTK window (no canvas `filter` there): a blur
# and a generator each preview on the canvas and apply as one undo step, the
# blur exactly as the whole filter computes it, and a blur on a layer big
# enough to be worked in slices applies in full after them in the same window.
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/page.sh"

start_ombrel page
wait_for_page page

# The page helpers every script below starts with: a document of w x h with
# a black square, the digest of a canvas, waiting for a condition.
HELPERS=$(cat <<'EOF2'
const project = await import('/js/core/project.js');
const documentOps = await import('/js/core/document.js');
const render = await import('/js/core/render.js');
const { state, hist } = await import('/js/state.js');
const { FILTERS } = await import('/js/features/filters/run.js');
const { openFilter } = await import('/js/ui/filter-dialog.js');
const { copyCanvas } = await import('/js/core/canvas.js');
const until = async (fn, ms = 60000) => {
  const end = Date.now() + ms;
  while (!fn()) {
    if (Date.now() > end) throw new Error('timed out: ' + fn);
    await new Promise((r) => setTimeout(r, 50));
  }
};
const digest = (c) => {
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let h = 2166136261;
  for (let i = 0; i < d.length; i++) h = Math.imul(h ^ d[i], 16777619);
  return h >>> 0;
};
const toastSays = (t) => document.getElementById('toast').textContent === t;
const layerCanvas = () => documentOps.cv(documentOps.active());
const squareDoc = async (w, h) => {
  project.newDoc('Filters', w, h, '#ffffff');
  await until(() => state.doc && state.doc.width === w);
  const ctx = layerCanvas().getContext('2d');
  ctx.fillStyle = '#000000';
  ctx.fillRect(100, 100, 200, 150);
};
const pixel = (c, x, y) => [...c.getContext('2d').getImageData(x, y, 1, 1).data];
// the check's answer, or what went wrong in it
const check = async (fn) => {
  try {
    return await fn();
  } catch (err) {
    return `failed: ${err && err.message}`;
  }
};
EOF2
)

# Runs the check on standard input (the body of an async function, after
# HELPERS) as check $1 and prints its answer, waiting up to $2 seconds. The
# script hands the work to the page and answers at once; the answer comes
# back through the page's console, since the web view sometimes refuses the
# value of a script that ran for long.
check_run() {
  local name=$1 limit=${2:-120}
  { echo "$HELPERS"
    echo "check(async () => {"
    cat
    echo "}).then((r) => console.info('filters-check $name ' + JSON.stringify(r)));"
    echo "return 0;"
  } >"$SCRIPT"
  kill -USR1 "$PID"
  wait_for "page_says page '*filters-check $name *'" "$limit" || fail "check $name gave no answer"
  page_output page | grep -o "filters-check $name .*" | head -n 1 | sed "s/^filters-check $name //"
}

# A blur: the preview shows grey along the square's edge while the layer
# keeps its pixels; OK writes exactly the whole filter in one undo step.
check_run blur <<'EOF2' | grep -qx true || fail "the blur did not preview and apply: $(page_output page | grep -o 'filters-check.*' | tail -n 1)"
  await squareDoc(400, 300);
  const undo = hist.undo.length;
  const want = digest(FILTERS.gblur.run(copyCanvas(layerCanvas()), { r: 4 }, {}));
  openFilter('gblur');
  await until(() => document.getElementById('formDialog').open && state.livePreview);
  const layer = documentOps.active();
  await until(() => { const a = pixel(render.layerSource(layer), 100, 175)[3]; return a > 40 && a < 215; });
  if (pixel(layerCanvas(), 100, 175)[3] !== 255) return 'the preview changed the layer';
  document.getElementById('fdOk').click();
  await until(() => toastSays('Gaussian Blur applied'));
  if (hist.undo.length !== undo + 1) return `undo steps ${hist.undo.length - undo}`;
  if (digest(layerCanvas()) !== want) return 'the applied blur is not the whole filter';
  return true;
EOF2

# A generator: clouds preview over the layer and apply in one undo step.
check_run clouds <<'EOF2' | grep -qx true || fail "the clouds did not preview and apply: $(page_output page | grep -o 'filters-check.*' | tail -n 1)"
  await squareDoc(400, 300);
  const undo = hist.undo.length;
  const before = digest(layerCanvas());
  openFilter('cloud');
  await until(() => document.getElementById('formDialog').open && state.livePreview);
  const shown = digest(render.layerSource(documentOps.active()));
  if (shown === before) return 'the clouds preview shows nothing';
  document.getElementById('fdOk').click();
  await until(() => toastSays('Clouds (main → second colour) applied'));
  if (hist.undo.length !== undo + 1) return `undo steps ${hist.undo.length - undo}`;
  if (digest(layerCanvas()) === before) return 'the clouds changed nothing';
  return true;
EOF2

# A layer over the size that is filtered in slices behind a progress message,
# after the checks above in the same window: OK writes the whole filter.
check_run sliced 150 <<'EOF2' | grep -qx true || fail "the sliced blur did not apply: $(page_output page | grep -o 'filters-check.*' | tail -n 1)"
  await squareDoc(1300, 1200);
  const undo = hist.undo.length;
  const want = digest(FILTERS.gblur.run(copyCanvas(layerCanvas()), { r: 4 }, {}));
  openFilter('gblur');
  await until(() => document.getElementById('formDialog').open && state.livePreview);
  document.getElementById('fdOk').click();
  await until(() => toastSays('Gaussian Blur applied'), 120000);
  if (hist.undo.length !== undo + 1) return `undo steps ${hist.undo.length - undo}`;
  if (digest(layerCanvas()) !== want) return 'the applied blur is not the whole filter';
  return true;
EOF2

kill -TERM "$PID"
wait_for "! alive $PID" 10 || fail "SIGTERM did not end the windowed program"
echo "a blur and a generator preview and apply in WebKitGTK, and a sliced blur applies"

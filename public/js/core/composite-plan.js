// Which layers a composite draws, in which order, with which alpha and
// operation: clipping groups, hidden bases, show-only-active and onion skin.
// Pure: layer records in, a list of draw steps out; core/render.js draws them.

// The clipping groups of a layer list: [{base, clips: [indices]}], bottom first.
// The bottom layer is always a base, whatever its `clip`.
export function clipGroups(layers) {
  const groups = [];
  for (let i = 0; i < layers.length; i++) {
    if (i > 0 && layers[i].clip) continue; // drawn with its base
    let j = i + 1;
    while (j < layers.length && layers[j].clip) j++;
    const clips = [];
    for (let k = i + 1; k < j; k++) clips.push(k);
    groups.push({ base: i, end: j, clips });
  }
  return groups;
}

// The fade of a group under the display rules: 1 for full strength, 0 when
// the group is left out, 0.3 / d for an onion-skin neighbour at distance d.
// opts: {onlyActive, onion, onionCount, bg}; active: the active index.
export function groupFade(group, active, opts) {
  const holdsActive = active === group.base || (group.base < active && active < group.end);
  if (holdsActive) return 1;
  if (opts.onlyActive) return 0;
  if (opts.onion && !(group.base === 0 && opts.bg)) {
    const d = Math.abs(group.base - active);
    return d > opts.onionCount ? 0 : 0.3 / d;
  }
  return 1;
}

// The draw steps of a composite: [{index, alpha, blend, clipTo}] in drawing
// order, where clipTo is the base index for a clipping layer (masked by the
// base's own pixels) and null for a base. Hidden bases leave their whole
// group out; a hidden clipping layer leaves only itself out.
// opts: {display, onlyActive, onion, onionCount, bg}.
export function compositePlan(layers, active, opts = {}) {
  const steps = [];
  for (const group of clipGroups(layers)) {
    const base = layers[group.base];
    if (!base.visible) continue;
    const fade = opts.display ? groupFade(group, active, opts) : 1;
    if (fade === 0) continue;
    steps.push({ index: group.base, alpha: base.opacity * fade, blend: base.blend, clipTo: null });
    for (const k of group.clips) {
      const layer = layers[k];
      if (!layer.visible) continue;
      steps.push({ index: k, alpha: layer.opacity * fade, blend: layer.blend, clipTo: group.base });
    }
  }
  return steps;
}

// The layer write rule: the operation with which a tool's paint goes into a
// layer. Erasing wins over alpha lock.
export function compositeOpFor(layer, erase) {
  if (erase) return 'destination-out';
  if (layer && layer.alphaLock) return 'source-atop';
  return 'source-over';
}

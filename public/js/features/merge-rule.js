// When Merge down can keep the flattened picture as it is, and how: pure
// decisions over layer records and alpha bytes (no canvas). The merged layer
// takes both layers' opacities into its pixels and shows at 100 %; a merge
// that no single layer could reproduce is refused with the reason.

export const MERGE_BOTTOM_MSG = 'Nothing below to merge into';
export const MERGE_LOCKED_MSG = "Can't merge into a locked layer";
export const MERGE_HIDDEN_BELOW_MSG = "Can't merge into a hidden layer";
export const MERGE_HIDDEN_MSG = "Can't merge a hidden layer";
export const MERGE_CLIP_MSG = "Can't merge here: it would change what the clipping layers clip to";
export const MERGE_BLEND_MSG = "Can't merge here: the blend mode would change the picture";

const NORMAL = 'source-over';

function isNormal(layer) {
  return !layer.blend || layer.blend === NORMAL;
}

// Whether the layer at index i clips (the bottom layer never does).
function clips(layers, i) {
  return i > 0 && !!layers[i].clip;
}

// How to merge the layer at `index` into the one below, or why not.
// Returns {refuse: message} or {kind, check}:
//   kind "over": neither clips; the upper layer is drawn over the lower one.
//   kind "clip-into-base": the upper layer clips to the lower one; it is cut
//     to the lower layer's alpha first.
//   kind "clip-onto-clip": both clip to the same base; the merged layer
//     still clips to it.
//   check: null, or the pixel condition ({rule, base, msg}) under which the
//     merge is exact, for mergeKeepsPicture; `base` is the index of the
//     clipping base whose alpha the rule reads ("overlap" only).
export function mergeDownPlan(layers, index) {
  if (!(index > 0 && index < layers.length)) return { refuse: MERGE_BOTTOM_MSG };
  const top = layers[index];
  const below = layers[index - 1];
  if (below.lock) return { refuse: MERGE_LOCKED_MSG };
  if (!below.visible) return { refuse: MERGE_HIDDEN_BELOW_MSG };
  if (!top.visible) return { refuse: MERGE_HIDDEN_MSG };
  const clipsAbove = index + 1 < layers.length && !!layers[index + 1].clip;
  const topClips = clips(layers, index);
  const belowClips = clips(layers, index - 1);
  if (!topClips) {
    // layers clipping to the upper one would clip to the merged one; an
    // unclipped layer merged into a clipping one would be cut to its base
    if (clipsAbove || belowClips) return { refuse: MERGE_CLIP_MSG };
    if (!isNormal(below)) return { refuse: MERGE_BLEND_MSG };
    if (isNormal(top)) return { kind: 'over', check: null };
    // a blend mode mixes with the whole picture below: the same only where the lower layer hides it
    if (below.opacity < 1) return { refuse: MERGE_BLEND_MSG };
    return { kind: 'over', check: { rule: 'opaque', msg: MERGE_BLEND_MSG } };
  }
  if (!belowClips) {
    if (!isNormal(below)) return { refuse: MERGE_BLEND_MSG };
    // the lower layer's opacity goes into its pixels, whose alpha the layers above clip to
    if (clipsAbove && below.opacity < 1) return { refuse: MERGE_CLIP_MSG };
    if (!isNormal(top)) {
      if (below.opacity < 1) return { refuse: MERGE_BLEND_MSG };
      return { kind: 'clip-into-base', check: { rule: 'hard', msg: MERGE_BLEND_MSG } };
    }
    return { kind: 'clip-into-base', check: clipsAbove ? { rule: 'hard', msg: MERGE_CLIP_MSG } : null };
  }
  if (!isNormal(below) || !isNormal(top)) return { refuse: MERGE_BLEND_MSG };
  let base = index - 1;
  while (clips(layers, base)) base--;
  return { kind: 'clip-onto-clip', check: { rule: 'overlap', base, msg: MERGE_CLIP_MSG } };
}

// Whether a merge's pixel condition holds, from RGBA bytes of the upper
// layer, the lower layer and (rule "overlap") the clipping base:
//   "opaque": wherever the upper layer has paint, the lower one is opaque;
//   "hard": wherever the upper layer has paint, the lower one is either
//     empty or opaque (soft edges there would change under the merge);
//   "overlap": wherever both have paint, the base is either empty or opaque.
export function mergeKeepsPicture(rule, upper, lower, base = null) {
  for (let i = 3; i < upper.length; i += 4) {
    if (upper[i] === 0) continue;
    const b = lower[i];
    if (rule === 'opaque' && b !== 255) return false;
    if (rule === 'hard' && b !== 0 && b !== 255) return false;
    if (rule === 'overlap' && b !== 0 && base[i] !== 0 && base[i] !== 255) return false;
  }
  return true;
}

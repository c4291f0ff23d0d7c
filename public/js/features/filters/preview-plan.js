// Where a filter preview works: only what the artist can see of the layer,
// at no more pixels than the screen shows of it. The applied filter always
// works on the whole layer at full size; the preview only has to look the
// same on screen. Pure: rectangles are {x, y, w, h} in layer pixels.

// The smallest scale a preview works at: below it, a few screen pixels
// would hold too little of the filter's detail to judge it by.
const MIN_SCALE = 1 / 16;

// The integer rectangle of a W x H layer that the viewport shows: `corners`
// are the layer points under the viewport's four corners (the view may be
// rotated). One pixel more on every side for the smoothing of the edge;
// null when no part of the layer shows.
export function visibleRect(W, H, corners) {
  const xs = corners.map((p) => p.x);
  const ys = corners.map((p) => p.y);
  const x0 = Math.max(0, Math.floor(Math.min(...xs)) - 1);
  const y0 = Math.max(0, Math.floor(Math.min(...ys)) - 1);
  const x1 = Math.min(W, Math.ceil(Math.max(...xs)) + 1);
  const y1 = Math.min(H, Math.ceil(Math.max(...ys)) + 1);
  if (!(x1 > x0 && y1 > y0)) return null;
  return { x: x0, y: y0, w: x1 - x0, h: y1 - y0 };
}

// The scale a preview works at: the device pixels per layer pixel of the
// view, at most 1 (zoomed in, every layer pixel is worked).
export function previewScale(viewScale, devicePixelRatio = 1) {
  const s = viewScale * devicePixelRatio;
  if (!(s > 0)) return 1;
  return Math.min(1, Math.max(MIN_SCALE, s));
}

// The work of one preview on a W x H layer: {inner, outer, scale, whole}.
// inner is the part to show (the visible part, or the whole layer without
// one), outer that part grown by the filter's reach (pixels it reads around
// a pixel) and cut to the layer, scale as previewScale gives it; whole when
// outer is the whole layer at full size, which is the filter itself.
export function previewPlan(W, H, visible, scale, reach) {
  const inner = visible || { x: 0, y: 0, w: W, h: H };
  const m = Math.max(0, Math.ceil(reach));
  const x = Math.max(0, inner.x - m);
  const y = Math.max(0, inner.y - m);
  const outer = {
    x, y,
    w: Math.min(W, inner.x + inner.w + m) - x,
    h: Math.min(H, inner.y + inner.h + m) - y,
  };
  const whole = scale >= 1 && outer.x === 0 && outer.y === 0 && outer.w === W && outer.h === H;
  return { inner, outer, scale: Math.min(1, scale), whole };
}

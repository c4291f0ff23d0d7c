// Shrinks a picture for a project's thumbnail inside a worker, where the
// picture is at hand: a shrink on the page scales a whole layer down in one
// step that holds the page's thread.

// `source` (a canvas or a bitmap) drawn at `size` ({w, h}) as an
// ImageBitmap; null where this engine cannot draw in a worker.
export function shrinkToBitmap(source, size) {
  if (typeof OffscreenCanvas !== 'function') return null;
  try {
    const c = new OffscreenCanvas(size.w, size.h);
    const ctx = c.getContext('2d');
    ctx.imageSmoothingQuality = 'high';
    ctx.drawImage(source, 0, 0, size.w, size.h);
    return c.transferToImageBitmap();
  } catch {
    return null;
  }
}

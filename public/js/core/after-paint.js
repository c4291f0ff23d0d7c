// Runs fn once the page's next frame is on screen: an animation-frame
// callback comes before that frame's paint, and a task queued from it runs
// after. Lets cosmetic changes wait until urgent drawing has been shown.
export function afterNextPaint(fn) {
  requestAnimationFrame(() => setTimeout(fn, 0));
}

// Helpers the node benchmarks share: the median of noisy timings and a
// repeatable pseudo-random sequence.

// Median of a list of numbers.
export function median(v) {
  const s = [...v].sort((a, b) => a - b);
  return s[s.length >> 1];
}

// A repeatable pseudo-random sequence in 0..1.
export function rng(seed) {
  let s = seed >>> 0;
  return () => ((s = (s * 1664525 + 1013904223) >>> 0) / 4294967296);
}

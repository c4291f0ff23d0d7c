// Helpers the node benchmarks share: the median of noisy timings, a
// repeatable pseudo-random sequence and the one form of a goal line.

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

// Prints a goal in the one form that scripts/run-benchmarks counts ("goal
// met: ..." or "goal MISSED: ...") and says whether it was met. A value that
// is not a number (a run that failed) misses its goal.
export function goal(what, value, limit, unit = '') {
  const met = Number.isFinite(value) && value <= limit;
  const shown = Number.isFinite(value) ? Number(value.toFixed(value < 10 ? 2 : 1)) : String(value);
  console.log(`goal ${met ? 'met' : 'MISSED'}: ${what}: ${shown}${unit} (at most ${limit}${unit})`);
  return met;
}

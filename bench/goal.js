// Prints a benchmark's goal in the one form that scripts/run-benchmarks
// counts ("goal met: ..." or "goal MISSED: ...") and says whether it was met.
// A value that is not a number (a run that failed) misses its goal.
export function goal(what, value, limit, unit = '') {
  const met = Number.isFinite(value) && value <= limit;
  const shown = Number.isFinite(value) ? Number(value.toFixed(value < 10 ? 2 : 1)) : String(value);
  console.log(`goal ${met ? 'met' : 'MISSED'}: ${what}: ${shown}${unit} (at most ${limit}${unit})`);
  return met;
}

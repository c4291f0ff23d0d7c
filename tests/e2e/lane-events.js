// The test reporter of a lane of tests/e2e/run-files.js (given to node with
// --test-reporter): node's test runner hands it every event of the lane's
// process, and it passes them on to the one listener the lane set. It prints
// nothing itself.

let listener = null;

// Sets the function that gets each test event ({type, data}).
export function onTestEvent(fn) {
  listener = fn;
}

export default async function* laneEvents(source) {
  for await (const event of source) listener?.(event);
}

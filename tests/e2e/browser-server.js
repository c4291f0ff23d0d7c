// One headless browser for a whole run of the browser test files: started
// before them, it prints the address the files connect to (each file then
// makes its own contexts in it, with their own storage) and ends when its
// standard input closes or it is asked to end. A file starting a browser of
// its own took about a second and a half of a loaded machine each time.
import { chromium } from 'playwright-core';
import { CHROMIUM, CHROMIUM_ARGS } from './helpers.js';

const server = await chromium.launchServer({ executablePath: CHROMIUM, headless: true, args: CHROMIUM_ARGS });
process.stdout.write(server.wsEndpoint() + '\n');
let ending = false;
const end = async () => {
  if (ending) return;
  ending = true;
  await server.close().catch(() => {});
  process.exit(0);
};
process.on('SIGTERM', end);
process.on('SIGINT', end);
process.stdin.on('end', end);
process.stdin.on('error', end);
process.stdin.resume();

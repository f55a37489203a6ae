// The server console's live tick in Chromium: the output area holding 1 000
// and 100 000 lines, each in a fresh page, in turns, several rounds; each
// tick joins 20 lines and is timed from the state update through drawing to
// the layout it causes. Prints the median tick of each count with its ratio
// to 1 000 held, and what the page holds for it: the script heap after a
// collection and the document's nodes, from Chromium's own counters. A
// first page goes uncounted.
// Needs no build: Vite's dev server serves the page from ui/. Not part of
// `make test`.
//
//   node e2e/bench/console-tick.mjs [--rounds N] [--ticks N]
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { startChromium } from '../lib/chromium.mjs';
import { printTable } from '../lib/measureTarget.mjs';

const ui = join(dirname(fileURLToPath(import.meta.url)), '../../ui');
const PAGE = '/modules/infrastructure/console/tickPage.html';
const COUNTS = [1_000, 100_000];

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  const value = at >= 0 ? Number(process.argv[at + 1]) : fallback;
  if (!(value > 0)) throw new Error(`${name} needs a positive number`);
  return value;
}
const rounds = option('--rounds', 3);
const ticks = option('--ticks', 200);

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

async function heldBytes(driver) {
  await driver.sendDevToolsCommand('HeapProfiler.collectGarbage', {});
  const { usedSize } = await driver.sendAndGetDevToolsCommand('Runtime.getHeapUsage', {});
  const { nodes } = await driver.sendAndGetDevToolsCommand('Memory.getDOMCounters', {});
  return { heap: usedSize, nodes };
}

/** One fresh page holding `count` lines: its ticks' times and what mounting them added. */
async function measure(driver, origin, count) {
  await driver.get(`${origin}${PAGE}`);
  await driver.wait(() => driver.executeScript('return window.consoleBench !== undefined;'), 30_000);
  const empty = await heldBytes(driver);
  await driver.executeAsyncScript('window.consoleBench.mount(arguments[0]).then(arguments[1]);', count);
  const held = await heldBytes(driver);
  const times = await driver.executeAsyncScript('window.consoleBench.ticks(arguments[0]).then(arguments[1]);', ticks);
  return { times, heap: held.heap - empty.heap, nodes: held.nodes - empty.nodes };
}

const require = createRequire(join(ui, 'package.json'));
const { createServer } = await import(pathToFileURL(require.resolve('vite')).href);
const server = await createServer({ root: ui, configFile: join(ui, 'vite.config.ts'), server: { host: '127.0.0.1', port: 0 }, logLevel: 'warn' });
await server.listen();
const origin = server.resolvedUrls.local[0].replace(/\/$/, '');
const browser = await startChromium();
try {
  await browser.driver.manage().setTimeouts({ script: 600_000 });
  const results = new Map(COUNTS.map((count) => [count, []]));
  // A first page that is not counted: the dev server compiles the modules and the engine warms up.
  await measure(browser.driver, origin, COUNTS[0]);
  for (let round = 1; round <= rounds; round += 1) {
    for (const count of COUNTS) {
      const result = await measure(browser.driver, origin, count);
      results.get(count).push(result);
      console.log(`round ${round}, ${count.toLocaleString('en')} held: median tick ${median(result.times).toFixed(3)} ms`);
    }
  }
  const tickOf = (count) => median(results.get(count).flatMap((result) => result.times));
  printTable([
    ['held', 'median tick ms', 'ratio', 'script heap MB', 'document nodes'],
    ...COUNTS.map((count) => {
      const last = results.get(count).at(-1);
      return [
        count.toLocaleString('en'),
        tickOf(count).toFixed(3),
        `${(tickOf(count) / tickOf(COUNTS[0])).toFixed(2)} ×`,
        (last.heap / 1e6).toFixed(1),
        String(last.nodes),
      ];
    }),
  ]);
} finally {
  await browser.quit();
  await server.close();
}

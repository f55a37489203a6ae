// Measures what an idle console costs Chromium's renderer: signs in as
// admin, leaves the Dashboard alone for a while, then an open account, and
// prints the layouts, style recalculations and script time per minute of
// each, from the engine's own counters. Not part of `make test`.
//
//   node e2e/measure-idle-render.mjs [BUILD_DIR] [--seconds N]
// BUILD_DIR (default build/) as lib/measureTarget.mjs says.
import { setTimeout as sleep } from 'node:timers/promises';
import { resolve } from 'node:path';
import { startChromium } from './lib/chromium.mjs';
import { signIn } from './lib/console.mjs';
import { startDevserver } from './lib/devserver.mjs';
import { chromiumTarget } from './lib/measureTarget.mjs';
import { playersUi } from './lib/players.mjs';
import { idleWindow, perMinute } from './lib/renderMetrics.mjs';
import { serveFolder } from './lib/static-server.mjs';

// Long enough for what the page set off to settle before counting starts.
const SETTLE_MS = 3_000;

const args = process.argv.slice(2);
const secondsAt = args.indexOf('--seconds');
const seconds = secondsAt >= 0 ? Number(args.splice(secondsAt, 2)[1]) : 60;
if (!(seconds > 0)) throw new Error('--seconds needs a positive number');
const build = resolve(args[0] ?? 'build');
const { devserverBinary, page, port } = chromiumTarget(build);

const site = await serveFolder(page);
const devserver = await startDevserver(devserverBinary, { port, allowOrigins: [site.origin] });
process.env.E2E_DEMO_PASSWORD = devserver.password;
const browser = await startChromium();
try {
  await browser.driver.get(`${site.origin}/`);
  const ui = await signIn(browser.driver, 'admin');
  await ui.connection('API connected');
  await sleep(SETTLE_MS);
  console.log(`Dashboard idle for ${seconds} s…`);
  const dashboard = await idleWindow(browser.driver, seconds * 1_000);

  await ui.openModule('Players');
  const players = playersUi(browser.driver);
  const [first] = await players.names();
  await players.openAccount(first);
  await sleep(SETTLE_MS);
  console.log(`account "${first}" idle for ${seconds} s…`);
  const account = await idleWindow(browser.driver, seconds * 1_000);

  const rows = [
    ['per minute', 'layouts', 'style recalculations', 'script ms'],
    ...[
      ['Dashboard', dashboard],
      ['open account', account],
    ].map(([name, window]) => {
      const { layouts, styleRecalculations, scriptMs } = perMinute(window);
      return [name, layouts.toFixed(1), styleRecalculations.toFixed(1), scriptMs.toFixed(1)];
    }),
  ];
  const widths = rows[0].map((_, column) => Math.max(...rows.map((row) => row[column].length)));
  for (const row of rows) console.log(row.map((cell, column) => cell.padEnd(widths[column])).join('  '));
} finally {
  await browser.quit();
  await devserver.stop();
  await site.close();
}

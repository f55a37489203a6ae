// Measures what an idle Dashboard asks of the backend: signs in as admin in
// Chromium, leaves the Dashboard alone for a while and prints the requests
// per minute per path from the devserver's log, beside the figures the
// polling intervals imply. Not part of `make test`.
//
//   node e2e/measure-idle-requests.mjs [BUILD_DIR] [--minutes N]
// BUILD_DIR (default build/) as lib/measureTarget.mjs says.
import { setTimeout as sleep } from 'node:timers/promises';
import { resolve } from 'node:path';
import { startChromium } from './lib/chromium.mjs';
import { signIn } from './lib/console.mjs';
import { startDevserver } from './lib/devserver.mjs';
import { chromiumTarget } from './lib/measureTarget.mjs';
import { serveFolder } from './lib/static-server.mjs';

// Per minute: 60 000 ms divided by each poll's interval.
const IMPLIED = {
  'GET /health': 12,
  'GET /staff/overview': 12,
  'GET /staff/game/server': 6,
  'GET /staff/access': 2,
  'GET /communication?notices=1': 4,
};

const args = process.argv.slice(2);
const minutesAt = args.indexOf('--minutes');
const minutes = minutesAt >= 0 ? Number(args.splice(minutesAt, 2)[1]) : 2;
if (!(minutes > 0)) throw new Error('--minutes needs a positive number');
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
  // Start counting once the sign-in's own calls and first ticks are over.
  const since = Date.now();
  console.log(`Dashboard idle for ${minutes} min…`);
  await sleep(minutes * 60_000);
  const until = Date.now();
  const stillOnDashboard = (await ui.text('.breadcrumb')) === 'Workspace / Dashboard';

  const counts = new Map();
  for (const entry of await devserver.backend.requests({ since })) {
    if (entry.timeMs >= until) continue;
    const key = `${entry.method} ${entry.path}${entry.query ? `?${entry.query}` : ''}`;
    counts.set(key, (counts.get(key) ?? 0) + 1);
  }
  const span = (until - since) / 60_000;
  const rows = [...new Set([...Object.keys(IMPLIED), ...counts.keys()])].map((key) => [
    key,
    String(counts.get(key) ?? 0),
    ((counts.get(key) ?? 0) / span).toFixed(1),
    IMPLIED[key] === undefined ? '—' : String(IMPLIED[key]),
  ]);
  const table = [['request', 'count', 'per minute', 'implied per minute'], ...rows];
  const widths = table[0].map((_, column) => Math.max(...table.map((row) => row[column].length)));
  for (const row of table) console.log(row.map((cell, column) => cell.padEnd(widths[column])).join('  '));
  console.log(`over ${span.toFixed(2)} min; Dashboard still shown at the end: ${stillOnDashboard ? 'yes' : 'NO'}`);
} finally {
  await browser.quit();
  await devserver.stop();
  await site.close();
}

// The frame of a hand-run measurement in Chromium: its one number option,
// the devserver and Chromium's page from BUILD_DIR (configured with
// -DTESSARON_AUTOMATION=ON, whose e2e-engines.json names the page and the
// port it talks to; TESSARON_DEVSERVER, TESSARON_DIST_E2E and
// E2E_DEVSERVER_PORT override them), the admin signed in, and a table printed
// at the end.
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { startChromium } from './chromium.mjs';
import { signIn } from './console.mjs';
import { startDevserver } from './devserver.mjs';
import { serveFolder } from './static-server.mjs';

/** `[value of --name (or fallback), build folder]` from the command line. */
export function measureArguments(name, fallback) {
  const args = process.argv.slice(2);
  const at = args.indexOf(name);
  const value = at >= 0 ? Number(args.splice(at, 2)[1]) : fallback;
  if (!(value > 0)) throw new Error(`${name} needs a positive number`);
  return [value, resolve(args[0] ?? 'build')];
}

/** Runs `measure({ ui, driver, backend })` with the admin signed in to a connected console, then stops it all. */
export async function withSignedInChromium(build, measure) {
  const { chromium } = JSON.parse(readFileSync(join(build, 'e2e-engines.json'), 'utf8'));
  const devserverBinary = process.env.TESSARON_DEVSERVER ?? join(build, 'devserver', 'tessaron-devserver');
  const site = await serveFolder(process.env.TESSARON_DIST_E2E ?? chromium.page);
  const port = Number(process.env.E2E_DEVSERVER_PORT ?? chromium.port);
  const devserver = await startDevserver(devserverBinary, { port, allowOrigins: [site.origin] });
  process.env.E2E_DEMO_PASSWORD = devserver.password;
  const browser = await startChromium();
  try {
    await browser.driver.get(`${site.origin}/`);
    const ui = await signIn(browser.driver, 'admin');
    await ui.connection('API connected');
    return await measure({ ui, driver: browser.driver, backend: devserver.backend });
  } finally {
    await browser.quit();
    await devserver.stop();
    await site.close();
  }
}

/** Prints rows of texts as aligned columns. */
export function printTable(rows) {
  const widths = rows[0].map((_, column) => Math.max(...rows.map((row) => row[column].length)));
  for (const row of rows) console.log(row.map((cell, column) => cell.padEnd(widths[column])).join('  '));
}

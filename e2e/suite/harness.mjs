// What every test file of the suite shares: one browser session per file,
// the run's devserver, and a fresh start before each test (the page reloaded
// to its sign-in view, the devserver back to its seed).
import { mkdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, beforeEach, test } from 'node:test';
import { consoleUi } from '../lib/console.mjs';
import { Backend } from '../lib/devserver.mjs';
import { playersUi } from '../lib/players.mjs';
import { engine, openBrowser } from './engines.mjs';

/**
 * Registers the file's hooks and returns its context, filled in before the
 * first test: `{ driver, ui, players, backend, since, pageOrigin, scenario }`;
 * `since` is when the current test started, for the devserver's request log;
 * `scenario(name, body, options)` declares a test.
 */
export function useConsole() {
  const context = {
    backend: new Backend(process.env.E2E_BACKEND_ORIGIN, process.env.E2E_DEMO_PASSWORD),
    pageOrigin: process.env.E2E_PAGE_ORIGIN,
  };
  let browser;
  before(async () => {
    browser = await openBrowser();
    context.driver = browser.driver;
    context.ui = consoleUi(browser.driver);
    context.players = playersUi(browser.driver);
  });
  after(() => browser?.quit());
  context.scenario = (name, body, options) => scenario(name, context, body, options);
  beforeEach(async () => {
    await context.ui.reload();
    await context.backend.reset();
    context.since = Date.now();
  });
  return context;
}

/**
 * One test. `engines` limits it to some engines; on failure a screenshot and
 * the page's text are saved under E2E_ARTIFACTS.
 */
function scenario(name, context, body, { engines = ['webkit', 'chromium'], timeoutMs = 60_000 } = {}) {
  const skip = engines.includes(engine()) ? false : `runs on ${engines.join(', ')} only`;
  test(name, { skip, timeout: timeoutMs }, async () => {
    try {
      await body();
    } catch (failure) {
      await saveEvidence(name, context.driver).catch(() => {});
      throw failure;
    }
  });
}

async function saveEvidence(name, driver) {
  const folder = process.env.E2E_ARTIFACTS ?? join(tmpdir(), 'tessaron-e2e-artifacts', engine());
  mkdirSync(folder, { recursive: true });
  const file = join(folder, name.replace(/[^a-z0-9]+/gi, '-').slice(0, 80));
  writeFileSync(`${file}.png`, await driver.takeScreenshot(), 'base64');
  writeFileSync(`${file}.txt`, await driver.executeScript('return document.body.innerText;'));
  console.error(`evidence of "${name}": ${file}.png, ${file}.txt`);
}

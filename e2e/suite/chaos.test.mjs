// The chaos run: every page of chaos-pages.mjs in turn while 30 % of the
// calls fail in every way the devserver can fail them (500/502/503, hangs past
// every time limit, bodies that are not JSON, dropped connections) and the
// backend goes down and comes back, on both engines. No uncaught error may
// reach the page (its own error events; in Chromium also its console log,
// where the browser's lines for failed requests are expected and counted
// apart); once the faults stop every page shows live data again within its
// poll interval plus its time limit; sign-out leaves no timer, socket or call.
//
// In `make test` each page gets a short window; E2E_CHAOS_MINUTES=10 (or
// `node e2e/chaos.mjs --minutes 10`) spreads ten minutes over the pages, and
// E2E_CHAOS_SEED picks another run. The counts are printed as "chaos run: {...}".
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { setTimeout as sleep } from 'node:timers/promises';
import { signIn } from '../lib/console.mjs';
import { serversUi } from '../lib/servers.mjs';
import { waitFor } from '../lib/wait.mjs';
import { CHAOS_HANG_MS, CHAOS_PAGES } from './chaos-pages.mjs';
import { engine } from './engines.mjs';
import { useConsole } from './harness.mjs';

const t = useConsole();

const PERCENT = 30;
const MINUTES = Number(process.env.E2E_CHAOS_MINUTES ?? 0);
const SEED = Number(process.env.E2E_CHAOS_SEED ?? 1);
const WINDOW_MS = MINUTES > 0 ? (MINUTES * 60_000) / CHAOS_PAGES.length : 7_000;
// A backend outage every 30 s of a window, and one at its end.
const OUTAGE_EVERY_MS = 30_000;
// The keepalive is left alone: one failed keepalive ends the session by
// design (session.test.mjs), and the run is about the views.
const SPARE = ['/staff/access'];
// Selenium's round trips and the probe's own 100 ms steps on top of a page's bound.
const PROBE_SLACK_MS = 1_500;

const unique = (what) => `${what} ${randomUUID().slice(0, 6)}`;

// Uncaught exceptions and unhandled rejections, counted by the page itself
// on every engine.
const COUNT_PAGE_ERRORS = `
  window.__chaosErrors = [];
  addEventListener('error', (event) => __chaosErrors.push('uncaught: ' + event.message));
  addEventListener('unhandledrejection', (event) =>
    __chaosErrors.push('unhandled rejection: ' + String(event.reason?.stack ?? event.reason)));`;

/**
 * Chromium's console since the last read, sorted: uncaught errors (an
 * exception or rejection nobody caught), the browser's own lines for failed
 * requests (expected here), and any other error the page logged.
 */
async function readBrowserConsole(driver) {
  const sorted = { uncaught: [], failedRequests: 0, otherErrors: [] };
  if (engine() !== 'chromium') return sorted;
  for (const { level, message } of await driver.manage().logs().get('browser')) {
    if (/Uncaught/.test(message)) sorted.uncaught.push(message);
    else if (/Failed to load resource|net::ERR_/.test(message)) sorted.failedRequests += 1;
    else if (level.name === 'SEVERE') sorted.otherErrors.push(message);
  }
  return sorted;
}

/** Takes the backend down (and keeps it down) until the page notices. */
async function goDown(c) {
  await c.backend.down({ spare: SPARE });
  await c.ui.connection('API disconnected', { timeoutMs: 12_000 });
}

/**
 * One page's window of faults: the chaos, with an outage every 30 s, and at
 * its end the backend down, so that what the page shows next must come from
 * a live answer. Resolves to what the user could not do meanwhile.
 */
async function faultWindow(c, page, seed) {
  const start = Date.now();
  await c.backend.startChaos({ percent: PERCENT, seed, delayMs: CHAOS_HANG_MS, spare: SPARE });
  const refused = [];
  await page.during?.(c).catch((failure) => refused.push(failure.message));
  for (let outage = start + OUTAGE_EVERY_MS; outage < start + WINDOW_MS; outage += OUTAGE_EVERY_MS) {
    await refreshUntil(c, outage);
    await goDown(c);
    await c.backend.up();
  }
  await refreshUntil(c, start + WINDOW_MS);
  await goDown(c);
  return refused;
}

// Presses the page heading's Refresh unless a dialog is open.
const PRESS_REFRESH = `
  if (document.querySelector('[role="dialog"]')) return;
  [...document.querySelectorAll('.page-heading button')].find((button) => button.textContent.trim() === 'Refresh')?.click();`;

/** An impatient user: Refresh about three times a second until `until`, so that the polls call far more often. */
async function refreshUntil(c, until) {
  while (Date.now() < until) {
    await c.ui.run(PRESS_REFRESH);
    await sleep(Math.min(300, Math.max(0, until - Date.now())));
  }
}

/** Ends the faults and the outage, changes the page's data and times its way back to live data. */
async function recovery(c, page) {
  await c.backend.clearFaults();
  const stopped = Date.now();
  const probe = await page.changeLive(c);
  try {
    await waitFor(probe, { timeoutMs: page.recoveryMs + PROBE_SLACK_MS, what: `${page.name} back to live data` });
    return { recoveryMs: Date.now() - stopped };
  } catch (failure) {
    return { recoveryMs: null, failure: failure.message };
  }
}

t.scenario(
  'the chaos run: 30 % of calls failing and the backend down and up on every page; no uncaught error, live data back within a poll, nothing left after sign-out',
  async () => {
    await t.driver.executeScript(COUNT_PAGE_ERRORS);
    const signedOut = await t.ui.timers();
    const ui = await signIn(t.driver, 'admin');
    await ui.connection('API connected');
    const c = {
      ui,
      players: t.players,
      servers: serversUi(t.driver),
      backend: t.backend,
      adminToken: await t.backend.tokenFor('admin'),
      unique,
    };
    const report = {
      minutes: Number(((WINDOW_MS * CHAOS_PAGES.length) / 60_000).toFixed(1)),
      seed: SEED,
      calls: 0,
      failed: 0,
      byKind: { status: 0, hang: 0, 'bad-json': 0, drop: 0 },
      droppedWhileDown: 0,
      uncaught: [],
      failedRequestsLogged: 0,
      otherConsoleErrors: [],
      pages: [],
    };

    for (const [index, page] of CHAOS_PAGES.entries()) {
      await page.open(c);
      const since = Date.now();
      const refused = await faultWindow(c, page, SEED + index);
      const counts = await c.backend.chaosCounts();
      const unanswered = (await c.backend.requests({ since })).filter((entry) => entry.status === 0).length;
      const { recoveryMs, failure } = await recovery(c, page);
      await page.after?.(c);

      report.calls += counts.calls;
      report.failed += counts.failed;
      for (const kind of Object.keys(report.byKind)) report.byKind[kind] += counts.byKind[kind];
      report.droppedWhileDown += unanswered - counts.byKind.drop;
      const consoleLines = await readBrowserConsole(t.driver);
      report.uncaught.push(...consoleLines.uncaught);
      report.failedRequestsLogged += consoleLines.failedRequests;
      report.otherConsoleErrors.push(...consoleLines.otherErrors);
      report.pages.push({ name: page.name, failed: counts.failed, recoveryMs, boundMs: page.recoveryMs, failure, refused });
    }
    report.uncaught.push(...(await t.driver.executeScript('return window.__chaosErrors;')));

    await ui.signOut();
    const afterSignOut = await waitFor(
      async () => {
        const now = await ui.timers();
        return now.intervals === signedOut.intervals && now.timeouts === signedOut.timeouts && now;
      },
      { timeoutMs: 3_000, what: `the timers to return to ${JSON.stringify(signedOut)}` },
    ).catch(() => ui.timers());
    const quiet = Date.now();
    // Longer than the shortest poll interval (4 s): a poll left running would call meanwhile.
    await sleep(6_000);
    const callsAfterSignOut = (await t.backend.requests({ since: quiet })).filter((entry) => entry.origin === t.pageOrigin);
    report.afterSignOut = {
      timers: afterSignOut,
      webSockets: await t.backend.openWebSockets(),
      calls: callsAfterSignOut.map((entry) => `${entry.method} ${entry.path}`),
    };
    console.log(`chaos run: ${JSON.stringify(report)}`);

    assert.deepEqual(report.uncaught, [], 'no uncaught error in the page');
    assert.ok(report.failed > 0 && Object.values(report.byKind).every((count) => count > 0), 'the chaos failed calls in every way');
    assert.ok(report.droppedWhileDown > 0, 'the outages dropped calls');
    for (const { name, recoveryMs, boundMs, failure } of report.pages) {
      assert.ok(recoveryMs !== null, `${name}: ${failure}`);
      assert.ok(recoveryMs <= boundMs + PROBE_SLACK_MS, `${name} back in ${recoveryMs} ms, bound ${boundMs} ms`);
    }
    assert.deepEqual(report.afterSignOut, { timers: signedOut, webSockets: 0, calls: [] }, 'nothing left running after sign-out');
  },
  { timeoutMs: WINDOW_MS * CHAOS_PAGES.length + CHAOS_PAGES.length * 45_000 + 60_000 },
);

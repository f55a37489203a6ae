// What the page's engine did over a window of time, from Chromium's own
// counters (the DevTools protocol's Performance domain, reached through
// chromedriver): layouts, style recalculations and script time.
import { setTimeout as sleep } from 'node:timers/promises';

/** The counters compared; ScriptDuration is in seconds. */
const COUNTERS = ['LayoutCount', 'RecalcStyleCount', 'ScriptDuration'];

async function readCounters(driver) {
  const { metrics } = await driver.sendAndGetDevToolsCommand('Performance.getMetrics', {});
  return Object.fromEntries(COUNTERS.map((name) => [name, metrics.find((metric) => metric.name === name)?.value ?? 0]));
}

/**
 * Leaves the page alone for `ms` and resolves to what its engine did
 * meanwhile: `{ LayoutCount, RecalcStyleCount, ScriptDuration, ms }`. Nothing
 * is asked of the page during the window, so the reading causes no layout.
 */
export async function idleWindow(driver, ms) {
  await driver.sendDevToolsCommand('Performance.enable', { timeDomain: 'timeTicks' });
  const start = await readCounters(driver);
  const began = Date.now();
  await sleep(ms);
  const end = await readCounters(driver);
  const elapsed = Date.now() - began;
  return { ...Object.fromEntries(COUNTERS.map((name) => [name, end[name] - start[name]])), ms: elapsed };
}

/** A window's counts scaled to one minute, script time in milliseconds. */
export function perMinute(window) {
  const scale = 60_000 / window.ms;
  return {
    layouts: window.LayoutCount * scale,
    styleRecalculations: window.RecalcStyleCount * scale,
    scriptMs: window.ScriptDuration * 1_000 * scale,
  };
}

// Measures what an idle console costs Chromium's renderer: signs in as
// admin, leaves the Dashboard alone for a while, then an open account, and
// prints the layouts, style recalculations and script time per minute of
// each, from the engine's own counters. Not part of `make test`.
//
//   node e2e/measure-idle-render.mjs [BUILD_DIR] [--seconds N]
// BUILD_DIR (default build/) as lib/measureTarget.mjs says.
import { setTimeout as sleep } from 'node:timers/promises';
import { measureArguments, printTable, withSignedInChromium } from './lib/measureTarget.mjs';
import { playersUi } from './lib/players.mjs';
import { idleWindow, perMinute } from './lib/renderMetrics.mjs';

// Long enough for what the page set off to settle before counting starts.
const SETTLE_MS = 3_000;

const [seconds, build] = measureArguments('--seconds', 60);

await withSignedInChromium(build, async ({ ui, driver }) => {
  await sleep(SETTLE_MS);
  console.log(`Dashboard idle for ${seconds} s…`);
  const dashboard = await idleWindow(driver, seconds * 1_000);

  await ui.openModule('Players');
  const players = playersUi(driver);
  const [first] = await players.names();
  await players.openAccount(first);
  await sleep(SETTLE_MS);
  console.log(`account "${first}" idle for ${seconds} s…`);
  const account = await idleWindow(driver, seconds * 1_000);

  printTable([
    ['per minute', 'layouts', 'style recalculations', 'script ms'],
    ...[
      ['Dashboard', dashboard],
      ['open account', account],
    ].map(([name, window]) => {
      const { layouts, styleRecalculations, scriptMs } = perMinute(window);
      return [name, layouts.toFixed(1), styleRecalculations.toFixed(1), scriptMs.toFixed(1)];
    }),
  ]);
});

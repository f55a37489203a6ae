// What the signed-in frame costs while nobody touches it: its polls' cycles
// on the Dashboard, each answered as the last one was, against a step of
// fake time with nothing due. Read as ratios: `node test/benchRatios.mjs core/frame`.
import { bench, describe, vi } from 'vitest';
import { consoleBackend } from '../../test/consoleBackend';
import { loadFrameModules, showConsole } from '../../test/consoleDriver';
import { elapse } from '../../test/time';
import { DASHBOARD_INTERVAL_MS, GAME_SERVER_INTERVAL_MS } from '../dashboard/useLiveStatus';

await loadFrameModules();
// Only the polls' timers and Date are faked: the stopwatch keeps real time.
vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'Date'] });

/** The console signed in on the Dashboard before timing starts, signed out of after. */
function signedIn() {
  let ui: ReturnType<typeof showConsole> | undefined;
  return {
    setup: async () => {
      consoleBackend();
      ui = showConsole();
      await ui.signIn();
    },
    teardown: () => ui?.unmount(),
  };
}

describe('frame on the Dashboard, the work that repeats', () => {
  const time = 3_000;
  bench('idle tick (baseline)', () => elapse(1), { time, ...signedIn() });
  bench('5 s: one dashboard cycle', () => elapse(DASHBOARD_INTERVAL_MS), { time, ...signedIn() });
  bench('10 s: two dashboard cycles and a game-server fetch', () => elapse(GAME_SERVER_INTERVAL_MS), { time, ...signedIn() });
});

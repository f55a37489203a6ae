// An idle console redraws only what changed: over a quiet window on the
// Dashboard, Chromium lays the page out no more often than the values it
// shows changed. Read from the engine's own counters, so Chromium only.
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';
import { signIn } from '../lib/console.mjs';
import { idleWindow } from '../lib/renderMetrics.mjs';
import { useConsole } from './harness.mjs';

const t = useConsole();
const WINDOW_MS = 20_000;
// Long enough for sign-in's own work and the first answers of every poll to be drawn.
const SETTLE_MS = 3_000;

async function idleDashboard() {
  const ui = await signIn(t.driver, 'admin');
  await ui.connection('API connected');
  return ui;
}

t.scenario('an idle Dashboard with no value changing lays nothing out', async () => {
  // Offline, the game server's figures stand still; the overview counts and the notices do in the seed anyway.
  await t.backend.forceGameServer('offline');
  const ui = await idleDashboard();
  await ui.waitForTile('Active servers', (tile) => tile.value === '0' && tile.note === 'Offline');
  await sleep(SETTLE_MS);
  const window = await idleWindow(t.driver, WINDOW_MS);
  assert.equal(window.LayoutCount, 0, `layouts over ${window.ms} ms with no value changing`);
}, { engines: ['chromium'] });

t.scenario('with the game server online, each of its answers lays the page out at most once', async () => {
  const ui = await idleDashboard();
  await ui.waitForTile('Online players', (tile) => /^\d+$/.test(tile.value));
  await sleep(SETTLE_MS);
  const since = Date.now();
  const window = await idleWindow(t.driver, WINDOW_MS);
  // Only the players online move; each answer changes them at most once, in the tile and the infrastructure line together.
  const answers = (await t.backend.requests({ since })).filter((entry) => entry.path === '/staff/game/server').length;
  assert.ok(answers > 0, 'the game server was asked during the window');
  assert.ok(window.LayoutCount <= answers, `${window.LayoutCount} layouts for ${answers} game-server answers`);
}, { engines: ['chromium'] });

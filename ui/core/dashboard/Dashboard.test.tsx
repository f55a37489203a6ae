import { describe, expect, it, vi } from 'vitest';
import { ALL_PERMISSIONS } from '../../test/consoleBackend';
import { showConsole, useFakeConsole, wait } from '../../test/consoleDriver';
import type { FakeBackend, Reply } from '../../test/fakeBackend';

let backend: FakeBackend;
useFakeConsole((fresh) => (backend = fresh));

async function signedIn(permissions = ALL_PERMISSIONS) {
  backend.answer('/auth/permissions', { status: 200, body: { permissions } });
  const ui = showConsole();
  await ui.signIn();
  return ui;
}

const cycles = () => backend.count('/health');
const statusFetches = () => backend.count('/staff/game/server');

describe('dashboard poll', () => {
  it('runs "/health" then "/staff/overview" at once and every 5 000 ms, only the second with the token', async () => {
    await signedIn();
    expect(cycles()).toBe(1);
    await wait(4_999);
    expect(cycles()).toBe(1);
    await wait(1);
    expect([cycles(), backend.count('/staff/overview')]).toEqual([2, 2]);
    const polled = backend.calls().filter((call) => ['/health', '/staff/overview'].includes(call.path));
    expect(polled.map((call) => [call.path, call.headers.Authorization])).toEqual([
      ['/health', undefined],
      ['/staff/overview', 'Bearer token-1'],
      ['/health', undefined],
      ['/staff/overview', 'Bearer token-1'],
    ]);
  });

  it.each<[string, string, Reply | 'hang', boolean]>([
    ['"/health" answers 500', '/health', { status: 500, body: { database: 'connected' } }, false],
    ['the database is not connected', '/health', { status: 200, body: { database: 'disconnected' } }, false],
    ['"/health" is not JSON', '/health', { status: 200, raw: 'ok' }, false],
    ['"/health" passes 4 000 ms', '/health', 'hang', false],
    ['"/staff/overview" is refused', '/staff/overview', { status: 403 }, true],
    ['"/staff/overview" passes 4 000 ms', '/staff/overview', 'hang', true],
    ['the backend is unreachable', '/health', 'network', false],
  ])('counts a cycle as failed when %s', async (_, path, reply, overviewAsked) => {
    const ui = await signedIn();
    expect(ui.tile('Open tickets')).toBe('2 Live open cases');
    const overviews = backend.count('/staff/overview');
    if (reply === 'hang') backend.hold(path);
    else backend.answerNext(path, reply);
    await wait(5_000);
    await wait(4_000);

    expect(ui.footer()).toBe('API disconnected');
    expect(backend.count('/staff/overview') - overviews).toBe(overviewAsked ? 1 : 0);
    expect([ui.tile('Open tickets'), ui.tile('Pending reports'), ui.tile('Registered accounts')]).toEqual([
      '— Live open cases',
      '— Live unresolved reports',
      '— Core API',
    ]);
  });

  it('skips a tick while the previous cycle still runs', async () => {
    await signedIn();
    const health = backend.hold('/health');
    const overview = backend.hold('/staff/overview');
    await wait(5_000);
    await wait(3_999);
    health.release();
    await wait(3_999);
    // The cycle begun at 5 000 ms runs until 12 998 ms: the tick at 10 000 ms is skipped.
    expect(cycles()).toBe(2);
    overview.release();
    await wait(2_001);
    expect(cycles()).toBe(2);
    await wait(1);
    expect(cycles()).toBe(3);
  });

  it('restarts on Refresh, keeping its state until the new cycle ends and dropping the old cycle', async () => {
    const ui = await signedIn();
    await wait(2_000);
    const oldCycle = backend.hold('/health');
    await wait(3_000);
    const newCycle = backend.hold('/health');
    ui.press('Refresh');
    await wait();
    expect([cycles(), ui.footer()]).toEqual([3, 'API connected']);
    expect(backend.calls('/health')[1].signal?.aborted).toBe(true);

    backend.answerNext('/staff/overview', { status: 500 });
    newCycle.release();
    oldCycle.release();
    await wait();
    expect(ui.footer()).toBe('API disconnected');
    // The restarted poll keeps its own rhythm.
    await wait(4_999);
    expect(cycles()).toBe(3);
    await wait(1);
    expect(cycles()).toBe(4);
  });
});

describe('game-server status poller', () => {
  it('fetches at once and every 10 000 ms with the token', async () => {
    await signedIn();
    expect(statusFetches()).toBe(1);
    await wait(9_999);
    expect(statusFetches()).toBe(1);
    await wait(1);
    expect(statusFetches()).toBe(2);
    expect(backend.calls('/staff/game/server')[1].headers).toEqual({ Authorization: 'Bearer token-1' });
  });

  it('makes no request without servers.read and shows the unavailable status', async () => {
    const ui = await signedIn(['releases.manage']);
    await wait(30_000);
    expect(statusFetches()).toBe(0);
    expect([ui.tile('Online players'), ui.tile('Active servers')]).toEqual(['— Status unavailable', '— Status unavailable']);
    expect(ui.text()).toContain('Server status unavailable');
  });

  it.each<[string, Reply, string, string]>([
    ['online', { status: 200, body: { state: 'online', onlinePlayers: 12, maxPlayers: 20 } }, '12 Online', '1 Online'],
    ['offline', { status: 200, body: { state: 'offline', onlinePlayers: 4 } }, '— Offline', '0 Offline'],
    ['starting', { status: 200, body: { state: 'starting', onlinePlayers: 4 } }, '— Status unavailable', '— Status unavailable'],
    ['refused', { status: 403, body: { state: 'online' } }, '— Status unavailable', '— Status unavailable'],
  ])('shows a server that is %s on the two server tiles', async (_, reply, players, servers) => {
    backend.answer('/staff/game/server', reply);
    const ui = await signedIn();
    expect([ui.tile('Online players'), ui.tile('Active servers')]).toEqual([players, servers]);
  });

  it('becomes unavailable when a fetch passes 5 000 ms', async () => {
    const ui = await signedIn();
    expect(ui.tile('Online players')).toBe('7 Online');
    backend.hold('/staff/game/server');
    await wait(10_000);
    await wait(4_999);
    expect(ui.tile('Online players')).toBe('7 Online');
    await wait(1);
    expect(ui.tile('Online players')).toBe('— Status unavailable');
  });

  it('on Refresh cancels the fetch in flight, shows unavailable at once and fetches again', async () => {
    const ui = await signedIn();
    backend.hold('/staff/game/server');
    await wait(10_000);
    const refetch = backend.hold('/staff/game/server');
    ui.press('Refresh');
    await wait();
    expect(backend.calls('/staff/game/server')[1].signal?.aborted).toBe(true);
    expect([statusFetches(), ui.tile('Active servers')]).toEqual([3, '— Status unavailable']);
    refetch.release();
    await wait();
    expect(ui.tile('Active servers')).toBe('1 Online');
  });
});

describe('sign-out', () => {
  it('aborts the dashboard cycle and the status fetch in flight and leaves no timer running', async () => {
    backend.hold('/staff/overview');
    backend.hold('/staff/game/server');
    const ui = await signedIn();
    const inFlight = [backend.calls('/staff/overview')[0], backend.calls('/staff/game/server')[0]];
    expect(inFlight.map((call) => call.signal?.aborted)).toEqual([false, false]);
    await ui.signOut();
    expect(ui.signedIn()).toBe(false);
    expect(inFlight.map((call) => call.signal?.aborted)).toEqual([true, true]);
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe('Dashboard page', () => {
  it('shows the Overview record as plain digits, "—" for a missing field', async () => {
    backend.answer('/staff/overview', { status: 200, body: { tickets: 0, registered: 1234567 } });
    const ui = await signedIn();
    expect([ui.tile('Open tickets'), ui.tile('Pending reports'), ui.tile('Registered accounts')]).toEqual([
      '0 Live open cases',
      '— Live unresolved reports',
      '1234567 Core API',
    ]);
    expect(document.querySelectorAll('.metrics > .metric')).toHaveLength(5);
  });

  it('hands the Game-server status to the infrastructure overview panel', async () => {
    const ui = await signedIn();
    expect(ui.text()).toContain('Online · Minecraft 1.21.4 · 7/20 players');
    expect(ui.text()).toContain('Game event stream not connected.');
  });

  it('shows the "Player activity" panel alone on the Analytics page', async () => {
    const ui = await signedIn();
    ui.open('Analytics');
    await wait();
    expect(ui.text()).toContain('No live game data available.');
    expect(document.querySelector('.metrics')).toBeNull();
    expect(ui.text()).not.toContain('Recent activity');
  });
});

import { describe, expect, it } from 'vitest';
import { elapse, expectNoTimerLeft, useFakeTime } from '../../test/time';
import { DIRECTORY, server, serversBackend, showServers } from './serversDriver';

useFakeTime();

const heartbeat = '2026-03-01T10:00:00Z';
const heartbeatTime = new Date(heartbeat).toLocaleTimeString();

describe('directory', () => {
  it('reads "Loading servers…" until the first answer, then one card per instance in the order received', async () => {
    const backend = serversBackend([
      server('survival-1', { name: 'Survival One', kind: 'survival', onlinePlayers: 12, maxPlayers: null }),
      server('ostrel-live', { name: 'Ostrel', statusSource: 'minecraft', minecraftVersion: null, state: 'unavailable', lifecycle: null }),
      server('hub', { name: 'Hub', minecraftVersion: null, onlinePlayers: null, lastHeartbeat: null, lifecycle: 'starting', state: 'offline' }),
    ]);
    const held = backend.hold(`GET ${DIRECTORY}`);
    const ui = showServers();
    await ui.settle();
    expect(ui.statuses()).toEqual(['Loading servers…']);
    held.release();
    await ui.settle();
    expect(ui.statuses()).toEqual([]);
    expect(ui.cards()).toEqual([
      { name: 'Survival One', label: 'Survival · 1.21.4', badge: 'Online (online)', footer: ['12/—', heartbeatTime] },
      { name: 'Ostrel', label: 'Halvarn Ostrel', badge: 'Status unavailable (unavailable)', footer: ['2/20', heartbeatTime] },
      { name: 'Hub', label: 'Lobby · Fabric 26.3', badge: 'Starting (offline)', footer: ['—', '—'] },
    ]);
    expect(backend.last(`GET ${DIRECTORY}`)?.headers.Authorization).toBe('Bearer staff-token');
  });

  it.each([
    [true, true],
    [false, false],
  ])('an empty list reads "No servers registered."; with canManage %s "Create server" shows: %s', async (canManage, offered) => {
    serversBackend([], canManage);
    const ui = showServers();
    await ui.settle();
    expect(ui.text()).toContain('No servers registered.');
    expect(ui.hasButton('Halvarn Core')).toBe(true);
    expect(ui.hasButton('Create server')).toBe(offered);
  });

  it.each([
    ['the error text of the answer', { status: 503, body: { error: 'Game agent offline' } }, 'Game agent offline'],
    ['a failed status without one', { status: 500, body: {} }, 'Server request failed'],
    ['an empty error text', { status: 500, body: { error: '' } }, 'Server request failed'],
    ['the network gone', 'network' as const, 'Failed to fetch'],
    ['an answer that is not an object', { status: 200, body: [] }, 'The directory is not an object.'],
  ])('a failed poll (%s) hides the cards and "Create server" until a poll succeeds', async (_case, reply, message) => {
    const backend = serversBackend([server('hub', { name: 'Hub' })]);
    const ui = showServers();
    await ui.settle();
    expect(ui.cards()).toHaveLength(1);
    backend.answerNext(`GET ${DIRECTORY}`, reply);
    await elapse(4_000);
    expect(ui.alerts()).toEqual([message]);
    expect(ui.cards()).toEqual([]);
    expect(ui.hasButton('Create server')).toBe(false);
    await elapse(4_000);
    expect(ui.alerts()).toEqual([]);
    expect(ui.cards().map((card) => card.name)).toEqual(['Hub']);
    expect(ui.hasButton('Create server')).toBe(true);
  });

  it('reads every 4 s, skips a tick while a read runs, and gives a read up after 5 s', async () => {
    const backend = serversBackend([server('hub')]);
    const ui = showServers();
    await ui.settle();
    expect(backend.reads(DIRECTORY)).toHaveLength(1);
    backend.hold(`GET ${DIRECTORY}`);
    await elapse(4_000);
    expect(backend.reads(DIRECTORY)).toHaveLength(2);
    await elapse(4_000);
    // The tick at 8 s comes while the read of 4 s still runs, which runs out of time at 9 s.
    expect(backend.reads(DIRECTORY)).toHaveLength(2);
    expect(ui.alerts()).toEqual([]);
    await elapse(1_000);
    expect(ui.alerts()).toEqual(['signal timed out']);
    await elapse(3_000);
    expect(backend.reads(DIRECTORY)).toHaveLength(3);
    expect(ui.alerts()).toEqual([]);
  });

  it('leaving aborts the read under way and stops the timer', async () => {
    const backend = serversBackend([server('hub')]);
    let ui!: ReturnType<typeof showServers>;
    await expectNoTimerLeft(
      async () => {
        backend.hold(`GET ${DIRECTORY}`);
        ui = showServers();
        await ui.settle();
      },
      async () => {
        await ui.unmount();
        await elapse(8_000);
      },
    );
    expect(backend.reads(DIRECTORY)).toHaveLength(1);
    expect(backend.last(`GET ${DIRECTORY}`)?.signal?.aborted).toBe(true);
  });

  it('stops reading while an instance is open; coming back shows the last cards at once and reads again', async () => {
    const backend = serversBackend([server('hub', { name: 'Hub' })]);
    const ui = showServers();
    await ui.settle();
    ui.openCard('Hub');
    await elapse(12_000);
    expect(backend.reads(DIRECTORY)).toHaveLength(1);
    backend.hold(`GET ${DIRECTORY}`);
    ui.press('All servers');
    await ui.settle();
    expect(ui.statuses()).not.toContain('Loading servers…');
    expect(ui.cards().map((card) => card.name)).toEqual(['Hub']);
    expect(backend.reads(DIRECTORY)).toHaveLength(2);
  });

  it('keeps the last failure too: back from the host view it shows at once', async () => {
    const backend = serversBackend([server('hub')]);
    backend.failNext(`GET ${DIRECTORY}`, 502, { error: 'Bad gateway' });
    const ui = showServers();
    await ui.settle();
    ui.press('Halvarn Core');
    await ui.settle();
    expect(ui.alerts()).toEqual([]);
    backend.hold(`GET ${DIRECTORY}`);
    ui.press('All servers');
    await ui.settle();
    expect(ui.alerts()).toEqual(['Bad gateway']);
    expect(backend.reads(DIRECTORY)).toHaveLength(2);
  });
});

import { describe, expect, it } from 'vitest';
import { elapse, useFakeTime } from '../../test/time';
import type { ServerRecord } from './serversApi';
import { DIRECTORY, server, serversBackend, showServers } from './serversDriver';

useFakeTime();

const heartbeatTime = new Date('2026-03-01T10:00:00Z').toLocaleTimeString();

async function openInstance(record: ServerRecord, options?: Parameters<typeof showServers>[0]) {
  const backend = serversBackend([record]);
  const ui = showServers(options);
  await ui.settle();
  ui.openCard(record.name);
  await ui.settle();
  return { backend, ui };
}

const managed = server('eclair', {
  name: 'Éclair',
  kind: 'survival',
  host: '127.0.0.1',
  port: 25601,
  cpuPercent: 7.25,
  ramBytes: 536_870_912,
  ramLimitBytes: 1_073_741_824,
  diskBytes: '1073741824',
  downloadBps: 1_234,
  uploadBps: 125,
  uptimeSeconds: 754,
  fabricVersion: '0.16.9',
  bridgeVersion: null,
  players: [{ name: 'Ann', uuid: 'u-1' }],
});

describe('detail page', () => {
  it('heads with the label, name, address and badge, and shows four tiles of a managed instance', async () => {
    const { ui } = await openInstance(managed);
    const head = ui.container.querySelector('.infra-detail-head')!;
    expect(head.querySelector('.infra-kicker')?.textContent).toBe('Survival');
    expect(head.querySelector('h2')?.textContent).toBe('Éclair');
    expect(head.querySelector('code')?.textContent).toBe('127.0.0.1:25601');
    expect(head.querySelector('.infra-status')?.textContent).toBe('Online');
    expect(['Players', 'CPU', 'RAM', 'Uptime'].map(ui.tile)).toEqual(['2/20', '7.3%', '512 MiB', '12 min']);
    expect(ui.facts()).toEqual([
      'Minecraft: 1.21.4',
      'Fabric / Bridge: 0.16.9 / —',
      `Last heartbeat: ${heartbeatTime}`,
      'Disk: 1024 MiB',
      'RAM limit: 1024 MiB',
      'Network in / out: ↓ 9.9 kb/s · ↑ 1 kb/s',
    ]);
    expect(ui.textsOf('.infra-instance .infra-players li')).toEqual(['Ann']);
  });

  it.each<[string, Partial<ServerRecord>, string]>([
    ['heap figures', { heapUsedMb: 300, heapMaxMb: 768 }, '300 / 768 MiB'],
    ['no heap used', { heapUsedMb: null, heapMaxMb: 768 }, '—'],
  ])('without ramBytes shows a "Java heap" tile (%s) and no RAM limit or traffic', async (_case, fields, heap) => {
    const { ramBytes: _ram, ...withoutRam } = managed;
    const { ui } = await openInstance({ ...withoutRam, ...fields } as ServerRecord);
    expect(ui.tile('RAM')).toBeUndefined();
    expect(ui.tile('Java heap')).toBe(heap);
    expect(ui.facts().map((fact) => fact.split(':')[0])).toEqual(['Minecraft', 'Fabric / Bridge', 'Last heartbeat', 'Disk']);
  });

  it.each<[Partial<ServerRecord>, string]>([
    [{ state: 'online', players: [] }, 'No players connected.'],
    [{ state: 'offline', players: [] }, 'Player list unavailable.'],
  ])('the instance panel without names (%o) reads %j', async (fields, line) => {
    const { ui } = await openInstance({ ...managed, ...fields });
    expect(ui.textsOf('.infra-instance small')).toEqual([line]);
  });

  it('a failed poll shows its alert and nothing else below "All servers"; the next success brings the page back', async () => {
    const { backend, ui } = await openInstance(managed);
    backend.failNext(`GET ${DIRECTORY}/eclair$`, 500, { error: 'Instance agent down' });
    await elapse(4_000);
    expect(ui.alerts()).toEqual(['Instance agent down']);
    expect(ui.container.querySelector('.infra-detail-head')).toBeNull();
    expect(ui.hasButton('All servers')).toBe(true);
    await elapse(4_000);
    expect(ui.container.querySelector('.infra-detail-head')).not.toBeNull();
  });

  it('another instance starts on "Loading server…", not on the last one shown', async () => {
    const backend = serversBackend([managed, server('hub', { name: 'Hub' })]);
    const ui = showServers();
    await ui.settle();
    ui.openCard('Éclair');
    await ui.settle();
    ui.press('All servers');
    await ui.settle();
    backend.hold(`GET ${DIRECTORY}/hub`);
    ui.openCard('Hub');
    await ui.settle();
    expect(ui.statuses()).toEqual(['Loading server…']);
    expect(ui.container.querySelector('.infra-detail-head')).toBeNull();
  });

  it('offers Console and Files with canAccessFiles, on Console first; Files hides the instance panel', async () => {
    const { ui } = await openInstance({ ...managed, canAccessFiles: true });
    const tabs = () => ui.textsOf('.infra-tabs button[aria-pressed="true"]');
    expect(ui.container.querySelector('.infra-tabs')?.getAttribute('aria-label')).toBe('Server view');
    expect(tabs()).toEqual(['Console']);
    ui.press('Files');
    expect(tabs()).toEqual(['Files']);
    expect(ui.container.querySelector('.infra-instance')).toBeNull();
    ui.press('Console');
    expect(ui.container.querySelector('.infra-instance')).not.toBeNull();
  });

  it('has no tabs without canAccessFiles', async () => {
    const { ui } = await openInstance(managed);
    expect(ui.container.querySelector('.infra-tabs')).toBeNull();
  });
});

describe('an instance run from the Halvarn panel', () => {
  const ostrel = server('ostrel-live', {
    name: 'Ostrel',
    statusSource: 'minecraft',
    canAccessFiles: true,
    onlinePlayers: 5,
    players: ['Ann', 'Bo', 'Cy'].map((name) => ({ name, uuid: name })),
  });

  it('shows only the players panel and the Players tile, whichever tab is chosen', async () => {
    const { ui } = await openInstance(ostrel);
    expect(ui.textsOf('.infra-metric span')).toEqual(['Players']);
    expect(ui.container.querySelector('.infra-kicker')?.textContent).toBe('Halvarn Ostrel');
    for (const tab of ['Console', 'Files']) {
      ui.press(tab);
      const panel = ui.panel('Connected players')!;
      expect(ui.textsOf('.infra-players li')).toEqual(['Ann', 'Bo', 'Cy']);
      expect(panel.textContent).toContain('Server reported 3 of 5 player names.');
      expect(ui.facts()).toEqual(['Minecraft: 1.21.4', `Last response: ${heartbeatTime}`]);
      expect(panel.textContent).toContain('Console and power controls are available in the Halvarn panel.');
      expect(ui.container.querySelector('.infra-instance, .infra-power')).toBeNull();
    }
  });

  it.each<[Partial<ServerRecord>, string[]]>([
    [{ state: 'online', onlinePlayers: 0, players: [] }, ['No players connected.']],
    [{ state: 'offline', onlinePlayers: null, players: [] }, ['Player list unavailable.']],
    [{ state: 'online', onlinePlayers: 2, players: [] }, ['Server reported 0 of 2 player names.']],
    [{ state: 'online', onlinePlayers: 1, players: [{ name: 'Ann', uuid: 'a' }] }, []],
  ])('%o says %j about its players', async (fields, lines) => {
    const { ui } = await openInstance({ ...ostrel, ...fields });
    const notes = ui.textsOf('.infra-note').filter((line) => line !== 'Console and power controls are available in the Halvarn panel.');
    expect(notes).toEqual(lines);
  });
});

describe('power', () => {
  const ACTIONS = `POST ${DIRECTORY}/eclair/actions`;
  const actions = (backend: ReturnType<typeof serversBackend>) => backend.calls(ACTIONS).map((call) => [call.path, call.body]);

  it('sends the action, disables every button meanwhile, and does not read the instance itself', async () => {
    const { backend, ui } = await openInstance({ ...managed, lifecycle: 'stopped' });
    expect(ui.powerButtons()).toEqual(['Start', '(Restart)', '(Stop)']);
    const reads = backend.reads(`${DIRECTORY}/eclair`).length;
    const held = backend.hold(ACTIONS);
    ui.press('Start');
    await ui.settle();
    expect(actions(backend)).toEqual([[`${DIRECTORY}/eclair/actions`, { action: 'start' }]]);
    expect(ui.powerButtons()).toEqual(['(Start)', '(Restart)', '(Stop)']);
    held.release();
    await ui.settle();
    expect(ui.powerButtons()).toEqual(['Start', '(Restart)', '(Stop)']);
    expect(backend.reads(`${DIRECTORY}/eclair`)).toHaveLength(reads);
    backend.state.servers[0] = { ...backend.state.servers[0], lifecycle: 'starting', pendingAction: 'power' };
    await elapse(4_000);
    expect(ui.powerButtons()).toEqual(['(Start)', '(Restart)', '(Stop)']);
    expect(ui.statuses()).toEqual(['Sending power action…']);
    expect(ui.container.querySelector('.infra-detail-head .infra-status')?.textContent).toBe('Starting');
  });

  it.each([
    ['the error text', { status: 409, body: { error: 'Instance is busy' } }, 'Instance is busy'],
    ['a failed status without one', { status: 500, body: {} }, 'Server request failed'],
  ])('shows a failed action (%s) in the instance panel in place of the record failure, until the next action', async (_case, reply, message) => {
    const { backend, ui } = await openInstance({ ...managed, failure: 'Last start failed' });
    expect(ui.alerts()).toEqual(['Last start failed']);
    backend.answerNext(ACTIONS, reply);
    ui.press('Stop');
    await ui.settle();
    expect(ui.alerts()).toEqual([message]);
    const held = backend.hold(ACTIONS);
    ui.press('Restart');
    await ui.settle();
    expect(ui.alerts()).toEqual(['Last start failed']);
    held.release();
  });

  it('offers "Retry creation" for a failed creation, sending create', async () => {
    const { backend, ui } = await openInstance({ ...managed, provisioned: false, lifecycle: 'failed', failure: 'Could not make the folder' });
    expect(ui.powerButtons()).toEqual(['Retry creation']);
    ui.press('Retry creation');
    await ui.settle();
    expect(actions(backend)).toEqual([[`${DIRECTORY}/eclair/actions`, { action: 'create' }]]);
  });

  it.each<[Partial<ServerRecord>, string[]]>([
    [{ pendingAction: 'backup' }, ['Queued · backup']],
    [{ canManage: false }, []],
  ])('%o: power lines %j and no enabled button', async (fields, lines) => {
    const { ui } = await openInstance({ ...managed, ...fields });
    expect(ui.statuses()).toEqual(lines);
    expect(ui.powerButtons().every((label) => label.startsWith('('))).toBe(true);
  });

  it.each<[Partial<ServerRecord>, boolean]>([
    [{ canManage: false, canAccessFiles: true }, true],
    [{ canManage: true, canAccessFiles: false }, true],
    [{ canManage: true, canAccessFiles: true }, false],
  ])('ostrel-live managed from here with %o says that the Halvarn panel manages it: %s', async (fields, said) => {
    const { ui } = await openInstance({ ...managed, id: 'ostrel-live', name: 'Ostrel', ...fields });
    expect(ui.text().includes('Power and files are managed in the Halvarn panel.')).toBe(said);
  });
});

describe('sparklines', () => {
  type Ui = ReturnType<typeof showServers>;
  const INSTANCE = `GET ${DIRECTORY}/eclair$`;
  const summaries = (ui: Ui) => [...ui.container.querySelectorAll('.infra-spark')].map((svg) => svg.getAttribute('aria-label'));
  /** The points of each stroke of the players' line. */
  const playerStrokes = (ui: Ui) =>
    (ui.container.querySelector('.infra-spark path')?.getAttribute('d') ?? '')
      .split('M')
      .slice(1)
      .map((stroke) => stroke.split('L').length);
  const report = (backend: ReturnType<typeof serversBackend>, fields: Partial<ServerRecord>) => {
    backend.state.servers[0] = { ...backend.state.servers[0], ...fields };
  };

  it('claim nothing before the first answer, then follow players, CPU and RAM poll by poll', async () => {
    const backend = serversBackend([managed]);
    const ui = showServers();
    await ui.settle();
    const held = backend.hold(INSTANCE);
    ui.openCard('Éclair');
    await ui.settle();
    expect(summaries(ui)).toEqual([]);
    held.release();
    await ui.settle();
    expect(summaries(ui)).toEqual(['Players: 2 now', 'CPU: 7.3% now', 'RAM: 512 MiB now']);
    report(backend, { onlinePlayers: 9, cpuPercent: 40, ramBytes: 1_073_741_824 });
    await elapse(4_000);
    report(backend, { onlinePlayers: 4, cpuPercent: null });
    await elapse(4_000);
    expect(summaries(ui)).toEqual([
      'Players: 4 now, 2–9 over 12 s',
      'CPU: no reading now, 7.3–40.0% over 12 s',
      'RAM: 1024 MiB now, 512–1024 MiB over 12 s',
    ]);
    expect(ui.container.querySelector('.infra-spark')?.getAttribute('role')).toBe('img');
  });

  it('a failed poll is a gap in the line, neither a zero nor a joined stroke', async () => {
    const { backend, ui } = await openInstance(managed);
    await elapse(4_000);
    backend.failNext(INSTANCE, 500, { error: 'Instance agent down' });
    await elapse(4_000);
    expect(summaries(ui)).toEqual([]);
    await elapse(4_000);
    expect(summaries(ui)[0]).toBe('Players: 2 now, 2 over 16 s');
    expect(playerStrokes(ui)).toEqual([2, 1]);
  });

  it('hold at most fifteen minutes of polls, the oldest dropped', async () => {
    const { backend, ui } = await openInstance({ ...managed, onlinePlayers: 50 });
    report(backend, { onlinePlayers: 2 });
    await elapse(4_000 * 224);
    expect(summaries(ui)[0]).toBe('Players: 2 now, 2–50 over 15 min');
    await elapse(4_000);
    expect(summaries(ui)[0]).toBe('Players: 2 now, 2 over 15 min');
    expect(playerStrokes(ui)).toEqual([225]);
  });

  it('start afresh on each visit, leaving out the reading kept from the last one', async () => {
    const { backend, ui } = await openInstance(managed);
    await elapse(4_000);
    ui.press('All servers');
    await ui.settle();
    const held = backend.hold(INSTANCE);
    ui.openCard('Éclair');
    await ui.settle();
    expect(ui.tile('Players')).toBe('2/20');
    expect(summaries(ui)).toEqual([]);
    held.release();
    await ui.settle();
    expect(summaries(ui)[0]).toBe('Players: 2 now');
  });

  it.each<[string, ServerRecord, string[]]>([
    ['the Java heap where no RAM is reported', { ...managed, ramBytes: undefined, heapUsedMb: 300 }, ['Players: 2 now', 'CPU: 7.3% now', 'Java heap: 300 MiB now']],
    ['only players for an instance run from the Halvarn panel', server('eclair', { statusSource: 'minecraft', name: 'Éclair' }), ['Players: 2 now']],
  ])('show %s', async (_case, record, expected) => {
    const { ui } = await openInstance(record);
    expect(summaries(ui)).toEqual(expected);
  });
});

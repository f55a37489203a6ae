import { fireEvent, screen, within } from '@testing-library/preact';
import { describe, expect, it } from 'vitest';
import { fakeBackend, ok, type FakeBackend } from '../../../test/fakeBackend';
import { renderModule } from '../../../test/renderModule';
import { elapse, expectNoTimerLeft, useFakeTime } from '../../../test/time';
import type { HostService, HostStatus } from './hostApi';
import { backupEnabled, gibText, hostUptimeText, logLine, serviceButtons, type Controls } from './hostFormats';
import { HostView } from './HostView';

useFakeTime();

const H = '/staff/infrastructure/host';
const service = (id: string, fields: Partial<HostService> = {}): HostService => ({
  id,
  name: `Unit ${id}`,
  available: true,
  state: 'active',
  substate: 'running',
  autostart: 'enabled',
  manageable: true,
  ...fields,
});

const STATUS: HostStatus = {
  metrics: {
    hostname: 'core-1',
    cpuPercent: 12.34,
    ramBytes: 2_147_483_648,
    ramLimitBytes: 8_589_934_592,
    diskBytes: 1_610_612_736,
    diskLimitBytes: 107_374_182_400,
    uptimeSeconds: 93_784,
    downloadBps: 1_250,
    uploadBps: null,
  },
  services: [service('proxy'), service('db', { state: 'inactive', substate: 'dead', autostart: '' }), service('agent', { manageable: false }), service('mail', { available: false })],
  backup: null,
  canReadLogs: true,
  canManage: true,
};

function hostBackend(status: HostStatus = STATUS): FakeBackend {
  return fakeBackend((call) => {
    if (call.method === 'POST') return { status: 202, body: {} };
    if (call.path.startsWith(`${H}/incidents`)) return ok({ entries: [{ time: '2026-03-01T10:00:00Z', unit: 'proxy', message: 'Stopped by admin.' }] });
    if (call.path.startsWith(`${H}/logs`)) return ok({ entries: [{ time: '2026-03-01T10:00:00Z', message: 'no unit' }] });
    return ok(status);
  });
}

async function show(status?: HostStatus) {
  const backend = hostBackend(status);
  const ui = renderModule(<HostView />);
  await elapse();
  return { backend, ui };
}

const press = async (name: string) => {
  fireEvent.click(screen.getByRole('button', { name }));
  await elapse();
};
const pressTab = async (name: string) => {
  fireEvent.click(within(screen.getByRole('group', { name: 'Host view' })).getByRole('button', { name }));
  await elapse();
};
const rowOf = (name: string) => screen.getByText(name).closest('tr') as HTMLElement;
const buttonsOf = (name: string) => within(rowOf(name)).queryAllByRole('button').map((b) => [b.textContent, (b as HTMLButtonElement).disabled]);
const logText = () => screen.getByRole('log').textContent;

describe('formats and rules', () => {
  it.each([
    [93_784, '1d 2h 3m'],
    [59, '0d 0h 0m'],
    [86_400 * 3 + 3_599, '3d 0h 59m'],
  ])('uptime %d reads %s', (seconds, text) => expect(hostUptimeText(seconds)).toBe(text));

  it.each([
    [1_073_741_824, '1 GiB'],
    [1_610_612_736, '1.5 GiB'],
    [1_234_567_890, '1.15 GiB'],
  ])('%d bytes read %s', (bytes, text) => expect(gibText(bytes)).toBe(text));

  const controls: Controls = { canManage: true, canReadLogs: true, sending: false, statusFailing: false };
  it.each<[string, HostService, Partial<Controls>, ReturnType<typeof serviceButtons>]>([
    ['an active service', service('a'), {}, { logs: true, actions: [['start', false], ['stop', true], ['restart', true]] }],
    ['an inactive service', service('a', { state: 'inactive' }), {}, { logs: true, actions: [['start', true], ['stop', false], ['restart', false]] }],
    ['while sending', service('a', { state: 'inactive' }), { sending: true }, { logs: true, actions: [['start', false], ['stop', false], ['restart', false]] }],
    ['while the status fails', service('a'), { statusFailing: true }, { logs: true, actions: [['start', false], ['stop', false], ['restart', false]] }],
    ['not manageable', service('a', { manageable: false }), {}, { logs: true, actions: [] }],
    ['not available', service('a', { available: false }), {}, { logs: false, actions: [] }],
    ['without canManage', service('a'), { canManage: false }, { logs: true, actions: [] }],
    ['without canReadLogs', service('a'), { canReadLogs: false }, { logs: false, actions: [['start', false], ['stop', true], ['restart', true]] }],
  ])('%s', (_case, unit, change, buttons) => expect(serviceButtons(unit, { ...controls, ...change })).toEqual(buttons));

  it.each<[string, HostStatus['backup'], Partial<Controls>, boolean]>([
    ['no backup yet', null, {}, true],
    ['a completed one', { state: 'completed', time: '2026-03-01T10:00:00Z' }, {}, true],
    ['one running', { state: 'running', time: '2026-03-01T10:00:00Z' }, {}, false],
    ['while sending', null, { sending: true }, false],
    ['while the status fails', null, { statusFailing: true }, false],
  ])('Create backup with %s', (_case, backup, change, enabled) => expect(backupEnabled(backup, { ...controls, ...change })).toBe(enabled));

  it('writes a log line without unit with two spaces', () => {
    const time = new Date('2026-03-01T10:00:00Z').toLocaleTimeString();
    expect(logLine({ time: '2026-03-01T10:00:00Z', message: 'm' })).toBe(`${time}  m`);
    expect(logLine({ time: '2026-03-01T10:00:00Z', unit: 'u', message: 'm' })).toBe(`${time} u m`);
  });
});

describe('host view', () => {
  it('loads, then shows the header, tiles, network line and service rows', async () => {
    hostBackend();
    renderModule(<HostView />);
    expect(screen.getByRole('status').textContent).toBe('Loading host status…');
    await elapse();
    expect(screen.getByText('core-1').tagName).toBe('CODE');
    expect(document.querySelector('.infra-status')?.getAttribute('data-state')).toBe('online');
    expect(document.querySelector('.infra-status')?.textContent).toBe('Agent connected');
    const tiles = [...document.querySelectorAll('.infra-metric')].map((tile) => [tile.querySelector('span')?.textContent, tile.querySelector('strong')?.textContent]);
    expect(tiles).toEqual([
      ['CPU', '12.3%'],
      ['RAM', '2 GiB / 8 GiB'],
      ['Disk', '1.5 GiB / 100 GiB'],
      [' Uptime', '1d 2h 3m'],
    ]);
    expect(screen.getByText('↓ 10 kb/s · ↑ — kb/s'.replace('— kb/s', '—'))).toBeTruthy();
    expect(buttonsOf('Unit proxy')).toEqual([['Logs', false], ['start', true], ['stop', false], ['restart', false]]);
    expect(buttonsOf('Unit agent')).toEqual([['Logs', false]]);
    expect(within(rowOf('Unit mail')).getByText('Unavailable')).toBeTruthy();
    expect(buttonsOf('Unit mail')).toEqual([]);
    expect(within(rowOf('Unit db')).getAllByRole('cell').map((cell) => cell.textContent).slice(1, 3)).toEqual(['inactive · dead', '—']);
    expect(screen.getByText('No backup run recorded')).toBeTruthy();
    expect(screen.getByRole('heading', { name: 'Incidents in the last 24 hours' })).toBeTruthy();
    expect(logText()).toContain('proxy Stopped by admin.');
  });

  it('shows the failure in place of the loading line before any record', async () => {
    const backend = hostBackend();
    backend.failNext(`GET ${H}`, 503, {});
    renderModule(<HostView />);
    await elapse();
    expect(screen.getByRole('alert').textContent).toBe('Infrastructure agent unavailable');
  });

  it('keeps the last figures when a later read fails, reads "Disconnected" and blocks every button', async () => {
    const { backend } = await show();
    backend.failNext(`GET ${H}`, 500, { error: 'Agent gone' });
    await elapse(5_000);
    expect(screen.getByRole('alert').textContent).toBe('Agent gone');
    expect(document.querySelector('.infra-status')?.textContent).toBe('Disconnected');
    expect(screen.getByText('core-1')).toBeTruthy();
    expect(buttonsOf('Unit db').filter(([word]) => word !== 'Logs').every(([, disabled]) => disabled)).toBe(true);
    expect((screen.getByRole('button', { name: 'Create backup' }) as HTMLButtonElement).disabled).toBe(true);
    await elapse(5_000);
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('sends a service action, says so and reads the status again at once', async () => {
    const { backend } = await show();
    const reads = backend.count(`GET ${H}?`) + backend.calls().filter((call) => call.path === H).length;
    fireEvent.click(within(rowOf('Unit db')).getByRole('button', { name: 'start' }));
    await elapse();
    expect(backend.last('POST /')?.body).toEqual({ unit: 'db', action: 'start' });
    expect(backend.last('POST /')?.path).toBe(`${H}/action`);
    expect(screen.getByRole('status').textContent).toBe('Operation requested.');
    expect(backend.calls().filter((call) => call.path === H).length).toBe(reads + 1);
    backend.failNext(`POST ${H}/backup`, 409, { error: 'A backup is running already.' });
    await press('Create backup');
    expect(backend.last('POST /')?.body).toEqual({});
    expect(screen.getByRole('status').textContent).toBe('A backup is running already.');
    await press('Create backup');
    expect(screen.getByRole('status').textContent).toBe('Backup requested.');
  });

  it('chooses the log path on the Logs tab, shows "Loading…" for a new choice, and stops reading on Files', async () => {
    const { backend } = await show();
    await pressTab('Logs');
    expect(screen.getByRole('heading', { name: 'Service logs' })).toBeTruthy();
    expect(backend.last(`GET ${H}/`)?.path).toBe(`${H}/incidents`);
    const choice = screen.getByLabelText(/Service/) as HTMLSelectElement;
    expect([...choice.options].map((option) => option.textContent)).toEqual(['All recent incidents', 'Unit proxy', 'Unit db', 'Unit agent']);
    const held = backend.hold(`GET ${H}/logs`);
    fireEvent.change(choice, { target: { value: 'db' } });
    await elapse();
    expect(logText()).toBe('Loading…');
    held.release();
    await elapse();
    expect(backend.last(`GET ${H}/logs`)?.path).toBe(`${H}/logs?unit=db`);
    expect(logText()).toBe(`${new Date('2026-03-01T10:00:00Z').toLocaleTimeString()}  no unit`);
    await pressTab('Files');
    const logReads = backend.count(`GET ${H}/logs`);
    await elapse(15_000);
    expect(backend.count(`GET ${H}/logs`)).toBe(logReads);
    expect(backend.last(`GET ${H}/files`)?.path).toBe(`${H}/files?path=`);
    await pressTab('Services');
    fireEvent.click(within(rowOf('Unit proxy')).getByRole('button', { name: 'Logs' }));
    await elapse();
    expect(backend.last(`GET ${H}/logs`)?.path).toBe(`${H}/logs?unit=proxy`);
  });

  it('shows a log failure in place of the block', async () => {
    const backend = hostBackend();
    backend.failNext(`GET ${H}/incidents`, 500, {});
    renderModule(<HostView />);
    await elapse();
    expect(screen.getByRole('alert').textContent).toBe('Infrastructure agent unavailable');
    expect(screen.queryByRole('log')).toBeNull();
  });

  it('offers no logs without canReadLogs, and no files or service buttons without canManage', async () => {
    await show({ ...STATUS, canReadLogs: false, canManage: false });
    expect(screen.getAllByRole('button').map((button) => button.textContent)).toEqual(['Services']);
    expect(screen.queryByRole('log')).toBeNull();
  });

  it('stops reading when it goes', async () => {
    const backend = hostBackend();
    let view: ReturnType<typeof renderModule>;
    await expectNoTimerLeft(
      async () => {
        view = renderModule(<HostView />);
        await elapse();
      },
      async () => {
        view.unmount();
        await elapse(8_000);
      },
    );
    const reads = backend.count();
    await elapse(20_000);
    expect(backend.count()).toBe(reads);
  });
});

describe('sparklines', () => {
  const summaries = () => [...document.querySelectorAll('.infra-spark')].map((svg) => svg.getAttribute('aria-label'));
  /** The points of each stroke of the CPU line. */
  const cpuStrokes = () =>
    (document.querySelector('.infra-spark path')?.getAttribute('d') ?? '')
      .split('M')
      .slice(1)
      .map((stroke) => stroke.split('L').length);

  it('claim nothing before the first read, then follow CPU and RAM, a failed read a gap', async () => {
    const status = structuredClone(STATUS);
    const backend = hostBackend(status);
    const held = backend.hold(`GET ${H}$`);
    renderModule(<HostView />);
    await elapse();
    expect(summaries()).toEqual([]);
    held.release();
    await elapse();
    expect(summaries()).toEqual(['CPU: 12.3% now', 'RAM: 2 GiB now']);
    Object.assign(status.metrics, { cpuPercent: 40, ramBytes: 3 * 1_073_741_824 });
    await elapse(5_000);
    backend.failNext(`GET ${H}$`, 500, { error: 'Agent gone' });
    await elapse(5_000);
    expect(summaries()).toEqual(['CPU: no reading now, 12.3–40.0% over 15 s', 'RAM: no reading now, 2–3 GiB over 15 s']);
    await elapse(5_000);
    expect(summaries()).toEqual(['CPU: 40.0% now, 12.3–40.0% over 20 s', 'RAM: 3 GiB now, 2–3 GiB over 20 s']);
    expect(cpuStrokes()).toEqual([2, 1]);
  });

  it('hold fifteen minutes of reads at most', async () => {
    await show();
    await elapse(5_000 * 200);
    expect(summaries()).toEqual(['CPU: 12.3% now, 12.3% over 15 min', 'RAM: 2 GiB now, 2 GiB over 15 min']);
    expect(cpuStrokes()).toEqual([180]);
  });
});

import { describe, expect, it } from 'vitest';
import {
  badgeWord,
  consolePreview,
  cpuText,
  heapText,
  instanceLabel,
  isServerKey,
  keyFromName,
  mibText,
  playersText,
  rateText,
  uptimeText,
  versionText,
} from './formats';
import type { ServerRecord } from './serversApi';

describe('server key', () => {
  it.each([
    ['Éclair Survival 2', 'eclair-survival-2', true],
    ['2 Lobby', '2-lobby', false],
    ['  Spaced   out  ', 'spaced-out', true],
    ['Hub - Main', 'hub---main', true],
    ['Lobby_#1!', 'lobby1', true],
    ['ﬁre Ｌobby', 'fire-lobby', true],
    ['Ünïcødé', 'unicde', true],
    ['A very long server name indeed', 'a-very-long-server-name-', true],
    ['日本', '', false],
    ['x', 'x', false],
  ])('%j derives %j (a valid key: %s)', (name, key, valid) => {
    expect(keyFromName(name)).toBe(key);
    expect(isServerKey(key)).toBe(valid);
  });

  it.each([
    ['ab', true],
    [`a${'b'.repeat(23)}`, true],
    [`a${'b'.repeat(24)}`, false],
    ['a-', true],
    ['Lobby', false],
    ['-lobby', false],
    ['lo_bby', false],
    ['lo bby', false],
    [' lobby', false],
  ])('the key pattern takes %j: %s', (key, valid) => {
    expect(isServerKey(key)).toBe(valid);
  });
});

const server = (fields: Partial<ServerRecord>): ServerRecord =>
  ({ id: 'lobby-1', name: 'Lobby', kind: 'lobby', host: '10.0.0.2', port: 25565, state: 'online', ...fields }) as ServerRecord;

describe('badge word', () => {
  it.each<[Partial<ServerRecord>, string]>([
    [{ state: 'online' }, 'Online'],
    [{ state: 'offline' }, 'Offline'],
    [{ state: 'unavailable' }, 'No heartbeat'],
    [{ state: 'unavailable', statusSource: 'bridge' }, 'No heartbeat'],
    [{ state: 'unavailable', statusSource: 'minecraft' }, 'Status unavailable'],
    [{ state: 'online', lifecycle: 'creating' }, 'Creating'],
    [{ state: 'offline', lifecycle: 'starting' }, 'Starting'],
    [{ state: 'online', lifecycle: 'stopping' }, 'Stopping'],
    [{ state: 'online', lifecycle: 'failed' }, 'Needs attention'],
    [{ state: 'unavailable', statusSource: 'minecraft', lifecycle: 'failed' }, 'Needs attention'],
    [{ state: 'online', lifecycle: 'running' }, 'Online'],
    [{ state: 'offline', lifecycle: 'stopped' }, 'Offline'],
  ])('%o reads %j', (fields, word) => {
    expect(badgeWord(server(fields))).toBe(word);
  });
});

describe('instance label and version', () => {
  it.each<[Partial<ServerRecord>, string]>([
    [{ id: 'ostrel-live', kind: 'survival' }, 'Halvarn Ostrel'],
    [{ id: 'hetzner-test', host: '127.0.0.1', kind: 'lobby' }, 'Halvarn Core · Test'],
    [{ id: 'hetzner-test', host: '10.0.0.9', kind: 'lobby' }, 'Lobby'],
    [{ kind: 'auth' }, 'Auth'],
    [{ kind: 'survival' }, 'Survival'],
    [{ kind: 'custom' }, 'Custom'],
    [{ kind: 'proxy' }, ''],
  ])('%o is labelled %j', (fields, label) => {
    expect(instanceLabel(server(fields))).toBe(label);
  });

  it.each<[Partial<ServerRecord>, string]>([
    [{ minecraftVersion: '1.21.4' }, '1.21.4'],
    [{ minecraftVersion: '1.21.4', statusSource: 'minecraft' }, '1.21.4'],
    [{ minecraftVersion: null }, 'Fabric 26.3'],
    [{ minecraftVersion: null, statusSource: 'bridge' }, 'Fabric 26.3'],
    [{ minecraftVersion: null, statusSource: 'minecraft' }, ''],
  ])('%o names the version %j', (fields, version) => {
    expect(versionText(server(fields))).toBe(version);
  });
});

describe('value formats', () => {
  it.each<[Partial<ServerRecord>, string]>([
    [{ onlinePlayers: null, maxPlayers: 20 }, '—'],
    [{ onlinePlayers: 12, maxPlayers: null }, '12/—'],
    [{ onlinePlayers: 0, maxPlayers: 4 }, '0/4'],
    [{ onlinePlayers: 3, maxPlayers: 20 }, '3/20'],
  ])('players %o read %j', (fields, text) => {
    expect(playersText(server(fields))).toBe(text);
  });

  it.each<[number | string | null | undefined, string]>([
    [null, '—'],
    [undefined, '—'],
    [0, '0 MiB'],
    [1_073_741_824, '1024 MiB'],
    ['1073741824', '1024 MiB'],
    [1_572_864, '2 MiB'],
    [1_048_575, '1 MiB'],
  ])('%j bytes read %j', (bytes, text) => {
    expect(mibText(bytes)).toBe(text);
  });

  it.each<[number | null | undefined, string]>([
    [null, '—'],
    [undefined, '—'],
    [0, '0 kb/s'],
    [125, '1 kb/s'],
    [1_234, '9.9 kb/s'],
    [1_250, '10 kb/s'],
  ])('%j bytes a second read %j', (rate, text) => {
    expect(rateText(rate)).toBe(text);
  });

  it.each<[number | null, string]>([
    [null, '—'],
    [0, '0.0%'],
    [3, '3.0%'],
    [12.345, '12.3%'],
    [99.96, '100.0%'],
  ])('CPU %j reads %j', (percent, text) => {
    expect(cpuText(percent)).toBe(text);
  });

  it.each<[number | null, string]>([
    [null, '—'],
    [59, '0 min'],
    [60, '1 min'],
    [3_599, '59 min'],
  ])('uptime %j s reads %j', (seconds, text) => {
    expect(uptimeText(seconds)).toBe(text);
  });

  it.each<[Partial<ServerRecord>, string]>([
    [{ heapUsedMb: null, heapMaxMb: 1024 }, '—'],
    [{ heapUsedMb: 412, heapMaxMb: 1024 }, '412 / 1024 MiB'],
    [{ heapUsedMb: 412, heapMaxMb: null }, '412 / — MiB'],
  ])('heap %o reads %j', (fields, text) => {
    expect(heapText(server(fields))).toBe(text);
  });
});

describe('console preview', () => {
  const time = (iso: string) => new Date(iso).toLocaleTimeString();

  it('is the reported lines when there are any', () => {
    const events = [{ time: '2026-03-01T10:00:00Z', playerName: 'Ann', kind: 'join' }];
    expect(consolePreview({ logs: ['first', 'second'], events })).toBe('first\nsecond');
  });

  it('is otherwise the joins and leaves, newest first', () => {
    const events = [
      { time: '2026-03-01T10:00:00Z', playerName: 'Ann', kind: 'join' },
      { time: '2026-03-01T10:05:00Z', playerName: 'Bo', kind: 'leave' },
      { time: '2026-03-01T10:07:00Z', playerName: 'Ann', kind: 'quit' },
    ];
    expect(consolePreview({ logs: [], events })).toBe(
      [`${time('2026-03-01T10:07:00Z')} Ann left`, `${time('2026-03-01T10:05:00Z')} Bo left`, `${time('2026-03-01T10:00:00Z')} Ann joined`].join(
        '\n',
      ),
    );
    expect(events[0].playerName).toBe('Ann');
  });

  it('is empty with neither', () => {
    expect(consolePreview({ logs: null, events: null })).toBe('');
  });
});

// Rendering costs of the directory, to be read as ratios against drawing an
// empty list in the same run: `npx vitest bench core/players`.
import { act, render } from '@testing-library/preact';
import { bench, describe, vi } from 'vitest';
import { PunishmentManager } from '../punishments/PunishmentManager';
import type { PlayerRecord } from '../punishments/records';
import { player } from '../../test/playersBackend';
import { PlayerTable } from './PlayerTable';

const HOUR = 3_600_000;

const players = Array.from({ length: 200 }, (_, index) =>
  player(`p-${index}`, { name: `Player${index}`, banned: index % 7 === 0 }),
);

/** 500 records; `mixed` adds permanent, expired, revoked and WARN records to the running ones. */
function punishmentRecords(now: number, mixed: boolean): PlayerRecord[] {
  return Array.from({ length: 500 }, (_, index) => {
    const record: PlayerRecord = {
      id: `r-${index}`,
      type: index % 2 === 0 ? 'BAN' : 'MUTE',
      punishmentId: String(index),
      reason: 'Benchmark record',
      duration: '24 hours',
      author: 'moderator',
      issuedAt: now - HOUR,
      expiresAt: now + 24 * HOUR + index * 1_000,
      date: '2025-01-10T12:00:00Z',
    };
    if (!mixed) return record;
    if (index % 5 === 0) return { ...record, type: 'WARN' };
    if (index % 5 === 1) return { ...record, expiresAt: null };
    if (index % 5 === 2) return { ...record, expiresAt: now - HOUR };
    if (index % 5 === 3) return { ...record, revokedAt: now - 1_000, revokedBy: 'admin', revokeReason: 'Appeal' };
    return record;
  });
}

const drawTable = (rows: typeof players) => {
  const view = render(<PlayerTable search="" onSearch={() => {}} players={rows} onSelect={() => {}} />);
  view.unmount();
};

// Only the clock's own timer and Date are faked: the stopwatch keeps real time.
vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'Date'] });

/** A clock tick on a mounted punishment tab; the tab is drawn before timing starts. */
function tickOf(mixed: boolean) {
  let tab: ReturnType<typeof render> | undefined;
  return {
    setup: () => {
      tab = render(<PunishmentManager records={punishmentRecords(Date.now(), mixed)} canRevoke onRevoke={() => {}} />);
    },
    teardown: () => act(() => tab?.unmount()),
  };
}

const tick = () =>
  act(() => {
    vi.advanceTimersByTime(1_000);
  });

describe('players directory rendering', () => {
  const time = 3_000;
  bench('empty list (baseline)', () => drawTable([]), { time });
  bench('list of 200 players', () => drawTable(players), { time });
  bench('punishment tab, 500 running records, one clock tick', tick, { time, ...tickOf(false) });
  bench('punishment tab, 500 mixed records, one clock tick', tick, { time, ...tickOf(true) });
});

// Rendering costs of the directory, to be read as ratios against the
// baseline of each group in the same run: `node test/benchRatios.mjs core/players`.
import { act, render } from '@testing-library/preact';
import { bench, describe, vi } from 'vitest';
import { PunishmentManager } from '../punishments/PunishmentManager';
import type { PlayerRecord } from '../punishments/records';
import { player, playersBackend } from '../../test/playersBackend';
import { renderModule } from '../../test/renderModule';
import { elapse } from '../../test/time';
import { PlayerTable } from './PlayerTable';
import { Players } from './Players';

const HOUR = 3_600_000;
const POLL_MS = 5_000;

const players = Array.from({ length: 200 }, (_, index) =>
  player(`p-${index}`, { name: `Player${index}`, banned: index % 7 === 0 }),
);
/** The same list with one row changed. */
const oneRowChanged = players.map((entry, index) => (index === 100 ? { ...entry, banned: !entry.banned } : entry));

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

// Only the polls' timers and Date are faked: the stopwatch keeps real time.
vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'Date'] });

/** A bench on a view mounted before timing starts and unmounted after. */
function mounted(mount: () => Promise<{ unmount: () => void }> | { unmount: () => void }) {
  let view: { unmount: () => void } | undefined;
  return {
    setup: async () => {
      view = await mount();
    },
    teardown: () => act(() => view?.unmount()),
  };
}

const clockTick = () =>
  act(() => {
    vi.advanceTimersByTime(1_000);
  });

const punishmentTab = (records: (now: number) => PlayerRecord[]) =>
  mounted(() => render(<PunishmentManager records={records(Date.now())} canRevoke onRevoke={() => {}} />));
const permanent = (now: number) => punishmentRecords(now, false).map((record) => ({ ...record, expiresAt: null }));

/** The players page showing the 200-row list; `swap` makes every answer differ from the last in one row. */
function directory(swap: boolean) {
  const backend = playersBackend({ players });
  return {
    ...mounted(async () => {
      backend.state.list.players = players;
      const view = renderModule(<Players query="" />);
      await elapse();
      return view;
    }),
    poll: async () => {
      if (swap) backend.state.list.players = backend.state.list.players === players ? oneRowChanged : players;
      await elapse(POLL_MS);
    },
  };
}

describe('players directory, first draw', () => {
  const time = 3_000;
  bench('empty list (baseline)', () => drawTable([]), { time });
  bench('list of 200 players', () => drawTable(players), { time });
});

describe('players directory, the work that repeats', () => {
  const time = 3_000;
  const idle = directory(false);
  const equal = directory(false);
  const changed = directory(true);
  // The same step of fake time with nothing due: what the machinery alone costs.
  bench('idle tick, mounted list of 200 (baseline)', () => elapse(1), { time, ...idle });
  bench('equal list answer, mounted list of 200', equal.poll, { time, ...equal });
  bench('list answer with one row changed, mounted list of 200', changed.poll, { time, ...changed });
  bench('punishment tab, 500 running records, one clock tick', clockTick, { time, ...punishmentTab((now) => punishmentRecords(now, false)) });
  bench('punishment tab, 500 mixed records, one clock tick', clockTick, { time, ...punishmentTab((now) => punishmentRecords(now, true)) });
  bench('punishment tab, 500 permanent records, one clock tick', clockTick, { time, ...punishmentTab(permanent) });
});

// Property tests: any answer the directory could get is read or refused as a
// failure, and whatever is read draws without throwing and without markup.
import fc from 'fast-check';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  answerShaped,
  anyJson,
  checkDrawnAnswers,
  checkShapes,
  expectNoInjectedMarkup,
  listOfShapes,
  plausible,
  PROPERTY_TIME_LIMIT_MS,
  shaped,
} from '../../test/hostileJson';
import { fakeBackend } from '../../test/fakeBackend';
import { showPlayers } from '../../test/playersDriver';
import { PunishmentManager } from '../punishments/PunishmentManager';
import { statisticValue, STATISTICS } from './formats';
import { PlayerOverview } from './PlayerOverview';
import { MAX_LISTED_PLAYERS, readAccount, readMetrics, readPlayerList, type Account } from './playersApi';
import { PlayerTable } from './PlayerTable';
import { RecordHistory } from './RecordHistory';

const { text, number, time, flag } = plausible;

const playerShape = shaped({
  id: text,
  name: text,
  rank: text,
  staffRole: text,
  banned: flag,
  joined: text,
  email: text,
  minecraftUuid: text,
  minecraftName: text,
});
const listAnswer = answerShaped({ players: listOfShapes(playerShape), canCreate: flag, canRevoke: flag, canNote: flag });

const recordShape = shaped({
  id: text,
  type: text,
  punishmentId: fc.oneof(text, number),
  reason: text,
  duration: text,
  author: text,
  issuedAt: time,
  expiresAt: time,
  date: text,
  revokedAt: time,
  revokedBy: text,
  revokeReason: text,
});
const accountAnswer = answerShaped({
  records: listOfShapes(recordShape, 5),
  language: text,
  minecraft: shaped({ connection: text }),
  metrics: shaped(Object.fromEntries(STATISTICS.map(([key]) => [key, number]))),
});

const NOW = Date.UTC(2025, 0, 10, 12, 0, 0);

describe('directory answers of any shape', () => {
  it('a list answer is read or refused; what is read draws at most 200 rows, without markup', async () => {
    await checkDrawnAnswers(
      'players list',
      listAnswer,
      readPlayerList,
      (list) => <PlayerTable search="" onSearch={() => undefined} players={list?.players ?? []} onSelect={() => undefined} />,
      () => expect(document.querySelectorAll('tbody tr').length).toBeLessThanOrEqual(MAX_LISTED_PLAYERS),
    );
  }, PROPERTY_TIME_LIMIT_MS);

  it('an account answer is read or refused; every tab draws what is read, without markup', async () => {
    vi.useFakeTimers({ now: NOW });
    const tabs = (account: Account = { records: [], language: '' }) => (
      <>
        <PlayerOverview accountId="p-1" player={undefined} account={account} />
        <PunishmentManager records={account.records} canRevoke onRevoke={() => undefined} />
        <RecordHistory records={account.records} />
      </>
    );
    try {
      await checkDrawnAnswers('account tabs', accountAnswer, readAccount, tabs);
    } finally {
      vi.useRealTimers();
    }
  }, PROPERTY_TIME_LIMIT_MS);

  it('any metrics show a statistic as a number or "—"', async () => {
    await checkShapes('career statistics', accountAnswer, (sent) => {
      const metrics = readMetrics(sent);
      for (const [key] of STATISTICS) expect(statisticValue(key, metrics)).toMatch(/^(—|-?[\d,.]+( h \d{1,2} min| m)?)$/);
    });
  }, PROPERTY_TIME_LIMIT_MS);
});

describe('the players page over a backend of any shape', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.useRealTimers();
  });

  // The whole way, request to drawing, with the account and its statistics
  // open: fewer shapes, each a poll of 5 s.
  it('never throws out of the page nor puts markup into it', async () => {
    let list: unknown = { players: [{ id: 'p-1', name: 'Ann' }], canCreate: true, canNote: true };
    let account: unknown = { records: [] };
    const backend = fakeBackend((call) => ({ status: 200, body: call.path.startsWith('/staff/players?') ? list : account }));
    const ui = showPlayers();
    await ui.settle();
    ui.openAccount('Ann');
    ui.press('Statistics');
    await ui.settle();
    await checkShapes(
      'players page',
      fc.tuple(listAnswer, accountAnswer),
      async ([nextList, nextAccount]) => {
        [list, account] = [nextList, nextAccount];
        await ui.wait(5_000);
        expectNoInjectedMarkup();
      },
      1_500,
    );
    expect(backend.count('GET /staff/players/p-1')).toBeGreaterThan(1_500);
    ui.unmount();
  }, PROPERTY_TIME_LIMIT_MS);
});

it('the shapes really vary: every kind of JSON value is drawn', () => {
  const kinds = new Set(fc.sample(anyJson, { seed: 7, numRuns: 500 }).map((value) => (Array.isArray(value) ? 'list' : value === null ? 'null' : typeof value)));
  expect([...kinds].sort()).toEqual(['boolean', 'list', 'null', 'number', 'object', 'string']);
});

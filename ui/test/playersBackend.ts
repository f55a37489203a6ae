// "/staff/players" as the directory tests need it: answers from the list
// and the accounts it holds, which a test may change at any time.
import type { PlayerAccountAnswer, PlayerListAnswer, PlayerSummary } from '../core/players/playersApi';
import { fakeBackend, ok, type Call, type Reply } from './fakeBackend';

export function player(id: string, fields: Partial<PlayerSummary> = {}): PlayerSummary {
  return { id, name: id, rank: 'Player', staffRole: 'none', banned: false, joined: '2024-03-05T14:07:09Z', ...fields };
}

export function playersBackend(list: Partial<PlayerListAnswer> = {}) {
  const state = {
    list: { players: [], canCreate: true, canRevoke: true, canNote: true, ...list } as PlayerListAnswer,
    accounts: {} as Record<string, PlayerAccountAnswer>,
  };
  const usual = ({ method, path }: Call): Reply => {
    if (method === 'POST') return ok({ ok: true });
    if (path.startsWith('/staff/players?')) return ok(state.list);
    const account = state.accounts[decodeURIComponent(path.slice('/staff/players/'.length))];
    return account ? ok(account) : { status: 404, body: { error: 'No such player account.' } };
  };
  const backend = fakeBackend(usual);
  return {
    ...backend,
    state,
    /** The search terms of the list calls so far, decoded. */
    listSearches: (): string[] =>
      backend.calls('GET /staff/players?').map((call) => decodeURIComponent(call.path.slice('/staff/players?search='.length))),
  };
}

export type PlayersBackend = ReturnType<typeof playersBackend>;

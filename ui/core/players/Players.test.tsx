import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { player, playersBackend, type PlayersBackend } from '../../test/playersBackend';
import { showPlayers } from '../../test/playersDriver';
import { elementsDrawn } from '../../test/renders';
import { searchTerm } from './useDirectory';

let backend: PlayersBackend;

beforeEach(() => {
  vi.useFakeTimers();
  backend = playersBackend({ players: [player('p-1', { name: 'Ann' }), player('p-2', { name: 'Bo' })] });
  backend.state.accounts['p-1'] = { records: [] };
  backend.state.accounts['p-2'] = { records: [] };
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('search term', () => {
  it.each([
    ['', '', ''],
    ['', 'filter', 'filter'],
    ['own', 'filter', 'own'],
    [' ', 'filter', ' '],
    ['Ann ', '', 'Ann '],
  ])('box %j with top-bar filter %j searches %j', (box, filter, term) => {
    expect(searchTerm(box, filter)).toBe(term);
  });

  it('searches with the top-bar filter until the box holds text, restarting at once on each change', async () => {
    const ui = showPlayers({ query: 'top' });
    await ui.settle();
    ui.typeSearch('an');
    await ui.settle();
    ui.setTopBarFilter('other');
    await ui.settle();
    ui.typeSearch('');
    await ui.settle();
    expect(backend.listSearches()).toEqual(['top', 'an', 'an', 'other']);
  });

  it('sends the term percent-encoded and unchanged, with the token', async () => {
    const ui = showPlayers();
    ui.typeSearch(' A b&c ');
    await ui.settle();
    const last = backend.calls('GET /staff/players?').at(-1)!;
    expect(last.path).toBe('/staff/players?search=%20A%20b%26c%20');
    expect(last.headers.Authorization).toBe('Bearer staff-token');
  });
});

describe('list poll', () => {
  it('draws one row per player in answer order with the count line', async () => {
    backend.state.list.players = [
      player('p-1', { name: 'Ann', staffRole: 'moderator', banned: true }),
      player('p-2', { name: 'Bo', rank: 'VIP' }),
    ];
    const ui = showPlayers();
    await ui.settle();
    expect(ui.rows()).toEqual(['Ann', 'Bo']);
    expect(ui.text()).toContain('MODERATOR');
    expect(ui.text()).toContain('BANNED');
    expect(ui.text()).toContain('No active BAN');
    expect(ui.text()).toContain('2 results (max 200 per search)');
  });

  it('skips a tick while the previous request runs, then polls every 5 s', async () => {
    const held = backend.hold('GET /staff/players?');
    const ui = showPlayers();
    await ui.wait(5_000);
    expect(backend.calls('GET /staff/players?')).toHaveLength(1);
    held.release();
    await ui.settle();
    await ui.wait(5_000);
    expect(backend.calls('GET /staff/players?')).toHaveLength(2);
  });

  it('drops the answer of a search that has been replaced', async () => {
    const first = backend.hold('GET /staff/players?search=');
    const ui = showPlayers();
    ui.typeSearch('bo');
    backend.state.list.players = [player('p-2', { name: 'Bo' })];
    await ui.settle();
    first.release({ status: 200, body: { ...backend.state.list, players: [player('p-9', { name: 'Stale' })] } });
    await ui.settle();
    expect(ui.rows()).toEqual(['Bo']);
    expect(ui.alerts()).toEqual([]);
  });

  it('on failure shows the text, empties the table and the flags, and keeps the line after later successes', async () => {
    const ui = showPlayers();
    await ui.settle();
    ui.openAccount('Ann');
    await ui.settle();
    expect(ui.hasButton('BAN')).toBe(true);
    backend.failNext('GET /staff/players?', 500, { error: 'Directory offline.' });
    await ui.wait(5_000);
    expect(ui.alerts()).toEqual(['Error: Directory offline.']);
    expect(ui.hasButton('BAN')).toBe(false);
    expect(ui.hasButton('Add note')).toBe(false);
    await ui.wait(5_000);
    expect(ui.hasButton('BAN')).toBe(true);
    expect(ui.alerts()).toEqual(['Error: Directory offline.']);
    ui.press('← Back to players');
    expect(ui.alerts()).toEqual([]);
  });

  it.each([
    ['an answer without error text', { status: 502, body: {} }, 'Error: HTTP 502'],
    ['a refusal', { status: 403, body: { error: 'You may not search players.' } }, 'Error: You may not search players.'],
    ['a body that is not JSON', { status: 200, raw: '<html>' }, /^SyntaxError: /],
    ['a player that is not an object', { status: 200, body: { players: [player('p-1'), null], canCreate: true } }, 'Error: A player is not an object.'],
    ['players that are not a list', { status: 200, body: { players: { 0: player('p-1') }, canCreate: true } }, 'Error: The players are not a list.'],
    ['an answer without players', { status: 200, body: { canCreate: true } }, 'Error: The players are not a list.'],
    ['a list answer that is a list', { status: 200, body: [player('p-1')] }, 'Error: The list answer is not an object.'],
  ])('shows %s in its text form', async (_, reply, text) => {
    backend.answerNext('GET /staff/players?', reply);
    const ui = showPlayers();
    await ui.settle();
    expect(ui.alerts()[0]).toMatch(text);
    expect(ui.rows()).toEqual([]);
  });

  it('shows "Loading…" and no count until the first answer', async () => {
    const held = backend.hold('GET /staff/players?');
    const ui = showPlayers();
    await ui.settle();
    expect(ui.text()).toContain('Loading…');
    expect(ui.text()).not.toContain('results');
    held.release();
    await ui.settle();
    expect([ui.text().includes('Loading…'), ui.rows()]).toEqual([false, ['Ann', 'Bo']]);
  });

  it('draws no more than the 200 players its count line announces', async () => {
    backend.state.list.players = Array.from({ length: 250 }, (_, index) => player(`p-${index}`));
    const ui = showPlayers();
    await ui.settle();
    expect(ui.rows()).toHaveLength(200);
    expect(ui.text()).toContain('200 results (max 200 per search)');
  });

  it('shows a field that is not a text as missing', async () => {
    const odd = { ...player('p-1'), name: 7, rank: { level: 3 }, staffRole: 5, joined: ['2024'], banned: 'yes' };
    backend.answerNext('GET /staff/players?', { status: 200, body: { players: [odd] } });
    const ui = showPlayers();
    await ui.settle();
    const cells = [...document.querySelectorAll('tbody td')].map((cell) => cell.textContent);
    expect(cells).toEqual(['—', '—', '—', 'No active BAN', '—']);
  });

  it('gives up after 10 s and says in its text form that time ran out', async () => {
    backend.hold('GET /staff/players?');
    const ui = showPlayers();
    await ui.wait(10_000);
    expect(ui.alerts()).toEqual(['TimeoutError: signal timed out']);
  });

  it('leaves no timer behind', async () => {
    const before = vi.getTimerCount();
    const ui = showPlayers();
    await ui.settle();
    ui.openAccount('Ann');
    await ui.settle();
    ui.press('Punishments');
    await ui.settle();
    ui.unmount();
    expect(vi.getTimerCount()).toBe(before);
  });
});

describe('list redraws', () => {
  const many = Array.from({ length: 20 }, (_, index) => player(`p-${index}`, { name: `Player${index}` }));
  const banning = (players: typeof many, at: number) => players.map((entry, index) => (index === at ? { ...entry, banned: true } : entry));

  it.each<[string, (players: typeof many) => typeof many, Record<string, number>]>([
    ['an equal answer draws nothing', (players) => players.map((entry) => ({ ...entry })), {}],
    ['an answer with one account changed draws that row alone', (players) => banning(players, 7), { tr: 1, td: 5 }],
  ])('%s', async (_, next, drawn) => {
    backend.state.list.players = many;
    const ui = showPlayers();
    await ui.settle();
    backend.state.list.players = next(many);
    const counts = await elementsDrawn(() => ui.wait(5_000));
    expect({ tr: counts.tr ?? 0, td: counts.td ?? 0 }).toEqual({ tr: drawn.tr ?? 0, td: drawn.td ?? 0 });
    expect(Object.keys(counts).length === 0).toBe(Object.keys(drawn).length === 0);
  });

  it('rows that were not redrawn still open their own account and move the Tab stop', async () => {
    backend.state.list.players = many.slice(0, 3);
    const ui = showPlayers();
    await ui.settle();
    backend.state.list.players = banning(many.slice(0, 3), 0);
    await ui.wait(5_000);
    const names = document.querySelectorAll<HTMLButtonElement>('.player-table tbody button');
    names[1].focus();
    await ui.settle();
    expect([...names].map((name) => name.tabIndex)).toEqual([-1, 0, -1]);
    ui.openAccount('Player2');
    await ui.settle();
    expect(ui.text()).toContain('← Back to players');
    expect(document.querySelector('.player-title')?.textContent).toBe('Player2');
  });
});

describe('an open account', () => {
  beforeEach(() => {
    backend.state.list.players = [
      player('p-1', {
        name: 'Ann',
        rank: 'VIP',
        staffRole: 'none',
        email: 'ann@example.net',
        minecraftUuid: 'uuid-1',
        minecraftName: 'AnnMC',
      }),
      player('p-2', { name: 'Bo' }),
    ];
    backend.state.accounts['p-1'] = { records: [], language: 'cs-CZ', minecraft: { connection: 'Online on lobby-1' } };
    backend.state.accounts['p-2'] = { records: [], language: 'xx-XX' };
  });

  it('shows the overview from the list and the account answers', async () => {
    const ui = showPlayers();
    await ui.settle();
    ui.openAccount('Ann');
    await ui.settle();
    for (const line of [
      'Account ID: p-1',
      'Email: ann@example.net',
      'Rank: VIP',
      'Staff role: none',
      'Minecraft UUID: uuid-1',
      'Minecraft name: AnnMC',
      'Hub language: 🇨🇿 Čeština',
      'Ostrel connection: Online on lobby-1',
    ]) {
      expect(ui.text()).toContain(line);
    }
    expect(ui.openTab()).toBe('Overview');
  });

  it('falls back to its texts for an account without those fields', async () => {
    backend.state.list.players[1] = { id: 'p-2', name: 'Bo', rank: '', staffRole: '', banned: false, joined: '' };
    const ui = showPlayers();
    await ui.settle();
    ui.openAccount('Bo');
    await ui.settle();
    for (const line of [
      'Email: Restricted / unavailable',
      'Rank: —',
      'Minecraft UUID: Not linked',
      'Minecraft name: Not linked',
      'Hub language: —',
      'Ostrel connection: Unavailable',
    ]) {
      expect(ui.text()).toContain(line);
    }
  });

  it('requests the id as one path segment', async () => {
    backend.state.list.players = [player('a/b c', { name: 'Odd' })];
    const ui = showPlayers();
    await ui.settle();
    ui.openAccount('Odd');
    await ui.settle();
    expect(backend.calls('GET /staff/players/').map((call) => call.path)).toEqual(['/staff/players/a%2Fb%20c']);
  });

  it('on failure shows the text and empties the records, keeping the overview of the list', async () => {
    backend.state.accounts['p-1'].records = [{ id: 'r1', type: 'NOTE', reason: 'Friendly' }];
    const ui = showPlayers();
    await ui.settle();
    ui.openAccount('Ann');
    await ui.settle();
    ui.press('Notes');
    expect(ui.text()).toContain('Friendly');
    backend.failNext('GET /staff/players/p-1', 500, {});
    await ui.wait(5_000);
    expect(ui.alerts()).toEqual(['Error: HTTP 500']);
    expect(ui.text()).not.toContain('Friendly');
    ui.press('Overview');
    expect(ui.text()).toContain('Email: ann@example.net');
  });

  it.each(['Overview', 'Punishments', 'Notes', 'Audit history'])(
    'shows "Loading…" under %s until the account answers, never facts it has not read',
    async (tab) => {
      const ui = showPlayers();
      await ui.settle();
      const held = backend.hold('GET /staff/players/p-1');
      ui.openAccount('Ann');
      ui.press(tab);
      await ui.settle();
      expect(ui.text()).toContain('Loading…');
      for (const unread of ['ACTIVE', 'No punishments found', 'Hub language', 'Ostrel connection']) expect(ui.text()).not.toContain(unread);
      held.release();
      await ui.settle();
      expect(ui.text()).not.toContain('Loading…');
    },
  );

  it('reads record fields by their type: a wrong one counts as absent', async () => {
    backend.state.accounts['p-1'].records = [
      { id: 'r1', type: 'BAN', punishmentId: { n: 1 }, reason: 42, author: ['x'], issuedAt: 'soon', expiresAt: 'never', revokedAt: false } as never,
    ];
    const ui = showPlayers();
    await ui.settle();
    ui.openAccount('Ann');
    await ui.settle();
    ui.press('Punishments');
    const fields = [...document.querySelectorAll('.pm-field')].map((field) => field.textContent);
    expect(fields).toEqual(['Reason—', 'Duration—', 'Issued by—', 'Issued at—', 'Expires atNot available', 'Time remaining—']);
    expect(document.querySelector('.pm-identity')?.textContent).toBe('BAN#r1');
    expect(document.querySelector('.pm-status')?.textContent).toBe('LEGACY');
  });

  it('treats a record that is not an object as a failed answer', async () => {
    backend.state.accounts['p-1'].records = [{ id: 'r1', type: 'NOTE', reason: 'Friendly' }, null as never];
    const ui = showPlayers();
    await ui.settle();
    ui.openAccount('Ann');
    await ui.settle();
    expect(ui.alerts()).toEqual(['Error: A record is not an object.']);
    for (const tab of ['Punishments', 'Notes', 'Audit history']) {
      ui.press(tab);
      expect(ui.text()).not.toContain('Friendly');
    }
  });

  it('treats an account answer that is not an object as a failed answer', async () => {
    const ui = showPlayers();
    await ui.settle();
    ui.openAccount('Ann');
    await ui.settle();
    backend.answerNext('GET /staff/players/p-1', { status: 200, raw: 'null' });
    await ui.wait(5_000);
    expect(ui.alerts()).toEqual(['Error: The account is not an object.']);
  });

  it('drops an account answer that arrives after the account was left', async () => {
    backend.state.accounts['p-1'].records = [{ id: 'r1', type: 'NOTE', reason: 'Belongs to Ann' }];
    const late = backend.hold('GET /staff/players/p-1');
    const ui = showPlayers();
    await ui.settle();
    ui.openAccount('Ann');
    await ui.settle();
    ui.press('← Back to players');
    ui.openAccount('Bo');
    await ui.settle();
    late.release();
    await ui.settle();
    ui.press('Notes');
    expect(ui.text()).not.toContain('Belongs to Ann');
    expect(ui.alerts()).toEqual([]);
  });

  it('skips a tick while the account request runs and stops polling on the way back', async () => {
    const held = backend.hold('GET /staff/players/p-1');
    const ui = showPlayers();
    await ui.settle();
    ui.openAccount('Ann');
    await ui.wait(5_000);
    expect(backend.calls('GET /staff/players/p-1')).toHaveLength(1);
    held.release();
    await ui.settle();
    await ui.wait(5_000);
    expect(backend.calls('GET /staff/players/p-1')).toHaveLength(2);
    ui.press('← Back to players');
    await ui.wait(15_000);
    expect(backend.calls('GET /staff/players/p-1')).toHaveLength(2);
  });

  it('lists notes under "Notes" and every record under "Audit history"', async () => {
    backend.state.accounts['p-1'].records = [
      { id: 'r1', type: 'NOTE', punishmentId: '7', reason: 'Helpful', author: 'admin', date: '2024-03-05T14:07:09Z' },
      {
        id: 'r2',
        type: 'BAN',
        punishmentId: '8',
        reason: 'Cheating',
        author: 'moderator',
        revokedAt: 1,
        revokedBy: 'admin',
        revokeReason: 'Appeal accepted',
      },
    ];
    const ui = showPlayers();
    await ui.settle();
    ui.openAccount('Ann');
    await ui.settle();
    ui.press('Notes');
    expect(ui.text()).toContain('NOTE 7');
    expect(ui.text()).toContain(`admin · ${new Date('2024-03-05T14:07:09Z').toLocaleString()}`);
    expect(ui.text()).not.toContain('Cheating');
    ui.press('Audit history');
    expect(ui.text()).toContain('BAN 8');
    expect(ui.text()).toContain('Revoked by admin: Appeal accepted');
  });

  it('shows the account id as the title when the list no longer holds the account', async () => {
    const ui = showPlayers();
    await ui.settle();
    ui.openAccount('Ann');
    backend.state.list.players = [];
    await ui.wait(5_000);
    expect(ui.text()).toContain('Account ID: p-1');
    expect(ui.text()).toContain('Email: Restricted / unavailable');
    expect(document.querySelector('.player-title')?.textContent).toBe('p-1');
  });
});

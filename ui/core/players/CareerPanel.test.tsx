import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { player, playersBackend, type PlayersBackend } from '../../test/playersBackend';
import { showPlayers, type PlayersPage } from '../../test/playersDriver';

let backend: PlayersBackend;

beforeEach(() => {
  vi.useFakeTimers();
  backend = playersBackend({ players: [player('p-1', { name: 'Ann' })] });
  backend.state.accounts['p-1'] = { records: [], metrics: { playTimeSeconds: 7_384, distanceWalked: 12_345.5, deaths: 3 } };
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

async function openStatistics(): Promise<PlayersPage> {
  const ui = showPlayers();
  await ui.settle();
  ui.openAccount('Ann');
  ui.press('Statistics');
  await ui.settle();
  return ui;
}

const tiles = () =>
  [...document.querySelectorAll('.career-grid > *')].map((tile) => [
    tile.querySelector('small')?.textContent,
    tile.querySelector('strong')?.textContent,
  ]);

describe('career panel', () => {
  it('shows the nine statistics in order with their formats', async () => {
    const ui = await openStatistics();
    expect(ui.text()).toContain('Player career · Ann');
    expect(ui.text()).toContain('Ostrel statistics');
    expect(tiles()).toEqual([
      ['Play time', '2 h 3 min'],
      ['Blocks mined', '—'],
      ['Blocks placed', '—'],
      ['Distance walked', '12,345.5 m'],
      ['Flight time', '—'],
      ['Explored area', '—'],
      ['Mobs defeated', '—'],
      ['Deaths', '3'],
      ['Quests completed', '—'],
    ]);
  });

  it('shows "Loading…" until its first answer, neither its tiles nor "No connected game data"', async () => {
    const ui = showPlayers();
    await ui.settle();
    ui.openAccount('Ann');
    await ui.settle();
    const held = backend.hold('GET /staff/players/p-1');
    ui.press('Statistics');
    await ui.settle();
    expect([ui.text().includes('Loading…'), ui.text().includes('No connected game data'), tiles()]).toEqual([true, false, []]);
    held.release();
    await ui.settle();
    expect([ui.text().includes('Loading…'), tiles()[0]]).toEqual([false, ['Play time', '2 h 3 min']]);
  });

  it('the other career tabs say the data is not available yet', async () => {
    const ui = await openStatistics();
    ui.press('Rare inventory');
    expect(ui.text()).toContain('Not available until game integration');
    expect(document.querySelector('.career-grid')).toBeNull();
  });

  it('is read by the account poll and by the panel every 5 s', async () => {
    const ui = await openStatistics();
    const reads = () => backend.calls('GET /staff/players/p-1').length;
    const first = reads();
    await ui.wait(5_000);
    expect(reads() - first).toBe(2);
    await ui.wait(5_000);
    expect(reads() - first).toBe(4);
  });

  it('on failure drops the metrics and shows "HTTP " and the status in its own line, cleared by the next success', async () => {
    const ui = await openStatistics();
    // The account poll reads first, then the panel: let the poll pass and fail the panel's read.
    backend.answerNext('GET /staff/players/p-1', { status: 200, body: backend.state.accounts['p-1'] });
    backend.failNext('GET /staff/players/p-1', 503, { error: 'ignored here' });
    await ui.wait(5_000);
    expect(ui.alerts()).toEqual(['Error: HTTP 503']);
    expect(ui.text()).toContain('No connected game data');
    expect(tiles()[0]).toEqual(['Play time', '—']);
    await ui.wait(5_000);
    expect(ui.alerts()).toEqual([]);
    expect(tiles()[0]).toEqual(['Play time', '2 h 3 min']);
  });

  it('says "No connected game data" for an account without metrics', async () => {
    delete backend.state.accounts['p-1'].metrics;
    const ui = await openStatistics();
    expect(ui.text()).toContain('No connected game data');
  });

  it('starts a read even while its previous one still runs', async () => {
    const ui = await openStatistics();
    backend.answerNext('GET /staff/players/p-1', { status: 200, body: backend.state.accounts['p-1'] });
    backend.hold('GET /staff/players/p-1');
    await ui.wait(5_000);
    const reads = backend.calls('GET /staff/players/p-1').length;
    backend.answerNext('GET /staff/players/p-1', { status: 200, body: backend.state.accounts['p-1'] });
    await ui.wait(5_000);
    // Both read again: the panel does not wait for its held read.
    expect(backend.calls('GET /staff/players/p-1').length - reads).toBe(2);
  });
});

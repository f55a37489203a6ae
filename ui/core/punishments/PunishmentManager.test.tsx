import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { PunishmentManager } from './PunishmentManager';
import type { PlayerRecord } from './records';
import { elementsDrawn } from '../../test/renders';

const NOW = Date.UTC(2025, 0, 10, 12, 0, 0);

const fixture: PlayerRecord[] = [
  { id: 'ban-active', type: 'BAN', punishmentId: '1', issuedAt: NOW - 1_000, expiresAt: NOW + 90_000, reason: 'Cheating' },
  { id: 'mute-permanent', type: 'MUTE', punishmentId: '2', issuedAt: NOW - 1_000, expiresAt: null },
  { id: 'ban-expired', type: 'BAN', punishmentId: '3', issuedAt: NOW - 9_000, expiresAt: NOW - 1_000 },
  { id: 'ban-revoked', type: 'BAN', punishmentId: '4', issuedAt: NOW - 9_000, expiresAt: NOW - 1_000, revokedAt: NOW - 5_000, revokedBy: 'admin', revokeReason: 'Appeal' },
  { id: 'mute-legacy', type: 'MUTE', date: '2019-06-01 10:00', reason: 'Old' },
  { id: 'warn', type: 'WARN', punishmentId: '6', issuedAt: NOW - 1_000 },
  { id: 'note', type: 'NOTE', punishmentId: '7', reason: 'Only a note' },
];

function showManager(records: PlayerRecord[], canRevoke = true) {
  const onRevoke = vi.fn();
  const view = render(<PunishmentManager records={records} canRevoke={canRevoke} onRevoke={onRevoke} />);
  const card = (number: string) => screen.getByText(`#${number}`).closest('.pm-record') as HTMLElement;
  return {
    onRevoke,
    view,
    card,
    field: (number: string, label: string) =>
      within(card(number)).getByText(label).nextElementSibling?.textContent,
    counters: () =>
      Object.fromEntries(
        [...document.querySelectorAll('.pm-metric')].map((tile) => [
          tile.querySelector('small')?.textContent,
          Number(tile.querySelector('strong')?.textContent),
        ]),
      ),
    shown: () => [...document.querySelectorAll('.pm-record')].map((card) => card.querySelector('.pm-identity small')?.textContent),
    filter: (name: string) => fireEvent.click(within(document.querySelector('.pm-filters')!).getByRole('button', { name })),
    tick: (ms: number) =>
      act(async () => {
        await vi.advanceTimersByTimeAsync(ms);
      }),
  };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
});

afterEach(() => {
  vi.useRealTimers();
});

describe('counters and filters', () => {
  it('count non-note records by their status now', () => {
    const manager = showManager(fixture);
    expect(manager.counters()).toEqual({ ACTIVE: 2, EXPIRED: 1, REVOKED: 1 });
  });

  it.each([
    ['ALL', ['#1', '#2', '#3', '#4', '#mute-legacy', '#6']],
    ['ACTIVE', ['#1', '#2']],
    ['EXPIRED', ['#3']],
    ['REVOKED', ['#4']],
    ['COMPLETED', ['#6']],
    ['LEGACY', ['#mute-legacy']],
  ])('%s shows %j in input order and marks itself', (name, shown) => {
    const manager = showManager(fixture);
    manager.filter(name);
    expect(manager.shown()).toEqual(shown);
    expect(document.querySelector('.pm-filters .active')?.textContent).toBe(name);
  });

  it('shows the empty state under every filter when all records are notes', () => {
    const manager = showManager([fixture[6], { ...fixture[6], id: 'note-2' }]);
    expect(manager.counters()).toEqual({ ACTIVE: 0, EXPIRED: 0, REVOKED: 0 });
    for (const name of ['ALL', 'ACTIVE', 'EXPIRED', 'REVOKED', 'COMPLETED', 'LEGACY']) {
      manager.filter(name);
      expect(document.querySelector('.player-empty')?.textContent).toBe('No punishments foundNo records match the selected filter.');
    }
    expect(document.body.textContent).not.toContain('Only a note');
  });
});

describe('cards', () => {
  it('show the fields of an active, a permanent, a legacy and a revoked record', () => {
    const manager = showManager(fixture);
    expect(manager.card('1').querySelector('.pm-status')?.className).toBe('pm-status active');
    expect(manager.card('1').querySelector('svg')?.getAttribute('class')).toContain('pm-danger');
    expect(manager.field('1', 'Time remaining')).toBe('0d 0h 1m 30s');
    expect(manager.field('2', 'Expires at')).toBe('Permanent');
    expect(manager.field('2', 'Time remaining')).toBe('Permanent');
    expect(manager.field('mute-legacy', 'Issued at')).toBe('2019-06-01 10:00');
    expect(manager.field('mute-legacy', 'Expires at')).toBe('Not available');
    expect(manager.field('mute-legacy', 'Time remaining')).toBe('—');
    expect(manager.card('mute-legacy').querySelector('svg')?.getAttribute('class')).toContain('pm-muted');
    expect(manager.card('4').querySelector('.pm-revoked-info')?.textContent).toContain('Revoked by admin');
    expect(manager.card('4').querySelector('.pm-revoked-info p')?.textContent).toBe('Appeal');
  });

  it('show "Not available" for an active BAN without expiresAt', () => {
    const manager = showManager([{ id: 'b', type: 'BAN', punishmentId: '9', issuedAt: NOW - 1 }]);
    expect(manager.field('9', 'Expires at')).toBe('Not available');
    expect(manager.field('9', 'Time remaining')).toBe('Not available');
    expect(manager.card('9').querySelector('.pm-status')?.textContent).toBe('ACTIVE');
  });

  it('offer UNBAN and UNMUTE only on active records and only with the revoke permission', () => {
    showManager(fixture);
    expect(screen.getAllByRole('button', { name: /^UN/ }).map((button) => button.textContent)).toEqual(['UNBAN', 'UNMUTE']);
    cleanup();
    showManager(fixture, false);
    expect(screen.queryAllByRole('button', { name: /^UN/ })).toEqual([]);
  });
});

describe('clock', () => {
  it('counts down each second, stops at zero and turns the record EXPIRED within a second of its end', async () => {
    const manager = showManager([{ id: 'm', type: 'MUTE', punishmentId: '5', issuedAt: NOW, expiresAt: NOW + 2_500 }]);
    expect(manager.field('5', 'Time remaining')).toBe('0d 0h 0m 2s');
    await manager.tick(1_000);
    expect(manager.field('5', 'Time remaining')).toBe('0d 0h 0m 1s');
    await manager.tick(1_000);
    expect(manager.field('5', 'Time remaining')).toBe('0d 0h 0m 0s');
    expect(screen.queryByRole('button', { name: 'UNMUTE' })).not.toBeNull();
    await manager.tick(1_000);
    expect(manager.card('5').querySelector('.pm-status')?.textContent).toBe('EXPIRED');
    expect(manager.field('5', 'Time remaining')).toBe('—');
    expect(manager.counters()).toEqual({ ACTIVE: 0, EXPIRED: 1, REVOKED: 0 });
    expect(screen.queryByRole('button', { name: 'UNMUTE' })).toBeNull();
  });

  it('stops with the view', async () => {
    const before = vi.getTimerCount();
    const manager = showManager(fixture);
    expect(vi.getTimerCount()).toBe(before + 1);
    act(() => manager.view.unmount());
    expect(vi.getTimerCount()).toBe(before);
  });
});

describe('revoke dialog', () => {
  const dialog = () => screen.queryByRole('dialog');
  const typeReason = (text: string) => fireEvent.input(within(dialog()!).getByRole('textbox'), { target: { value: text } });
  const confirm = () => within(dialog()!).getByRole('button', { name: 'Confirm revocation' }) as HTMLButtonElement;

  it('names the record and keeps Confirm disabled for a reason of blanks', () => {
    showManager(fixture);
    fireEvent.click(screen.getByRole('button', { name: 'UNMUTE' }));
    expect(dialog()?.textContent).toContain('Revoke MUTE');
    expect(dialog()?.textContent).toContain('Punishment #2');
    expect(dialog()?.textContent).toContain("The original record stays in the player's history.");
    expect(confirm().disabled).toBe(true);
    typeReason('   ');
    expect(confirm().disabled).toBe(true);
  });

  it('passes the trimmed reason and closes at once', () => {
    const manager = showManager(fixture);
    fireEvent.click(screen.getByRole('button', { name: 'UNBAN' }));
    typeReason('  Appeal accepted \n');
    fireEvent.click(confirm());
    expect(manager.onRevoke).toHaveBeenCalledExactlyOnceWith('ban-active', 'Appeal accepted');
    expect(dialog()).toBeNull();
  });

  it.each(['Cancel', 'Close'])('%s closes without revoking, and the next opening starts with an empty reason', (name) => {
    const manager = showManager(fixture);
    fireEvent.click(screen.getByRole('button', { name: 'UNBAN' }));
    typeReason('half-typed');
    fireEvent.click(within(dialog()!).getByRole('button', { name }));
    expect(dialog()).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'UNBAN' }));
    expect((within(dialog()!).getByRole('textbox') as HTMLTextAreaElement).value).toBe('');
    expect(manager.onRevoke).not.toHaveBeenCalled();
  });
});

describe('clock ticks', () => {
  const fixed = fixture.filter((record) => record.id !== 'ban-active');

  it.each([
    ['with a countdown running, redraw that card alone', fixture, 1],
    ['with no countdown running, draw nothing', fixed, 0],
  ])('%s', async (_, records, cards) => {
    const manager = showManager(records);
    const drawn = await elementsDrawn(() => manager.tick(1_000));
    expect(drawn.article ?? 0).toBe(cards);
    if (cards === 0) expect(drawn).toEqual({});
  });

  it('rates records that arrive after a quiet spell at the time they arrive', async () => {
    const manager = showManager(fixed);
    await manager.tick(3_600_000);
    const arriving: PlayerRecord = { id: 'late', type: 'BAN', punishmentId: '9', issuedAt: NOW, expiresAt: NOW + 3_600_000 + 600_000 };
    manager.view.rerender(<PunishmentManager records={[...fixed, arriving]} canRevoke onRevoke={manager.onRevoke} />);
    expect(manager.field('9', 'Time remaining')).toBe('0d 0h 10m 0s');
    expect(manager.counters()).toEqual({ ACTIVE: 2, EXPIRED: 1, REVOKED: 1 });
  });
});

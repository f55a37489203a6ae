import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { PlayerRecord } from '../punishments/records';
import { player, playersBackend, type PlayersBackend } from '../../test/playersBackend';
import { showPlayers, type PlayersPage } from '../../test/playersDriver';

const NOW = Date.UTC(2025, 0, 10, 12, 0, 0);
const activeBan: PlayerRecord = {
  id: 'r-ban',
  type: 'BAN',
  punishmentId: '41',
  reason: 'Cheating',
  duration: '7 days',
  author: 'moderator',
  issuedAt: NOW - 60_000,
  expiresAt: NOW + 3_600_000,
};

let backend: PlayersBackend;

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
  backend = playersBackend({ players: [player('p-1', { name: 'Ann', minecraftUuid: 'uuid-1' }), player('p-2', { name: 'Bo' })] });
  backend.state.accounts['p-1'] = { records: [activeBan] };
  backend.state.accounts['p-2'] = { records: [] };
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

async function openAnn(): Promise<PlayersPage> {
  const ui = showPlayers();
  await ui.settle();
  ui.openAccount('Ann');
  await ui.settle();
  return ui;
}

const creates = () => backend.calls('POST /staff/players/p-1').map((call) => call.body);

/** Opens the action dialog with `button`, confirms `reason`, and holds the send. */
async function sendHeld(ui: PlayersPage, button: string, reason: string) {
  const sending = backend.hold('POST /staff/players/p-1');
  ui.press(button);
  ui.typeReason(reason);
  ui.press('Confirm');
  await ui.settle();
  return sending;
}

describe('action row', () => {
  it.each([
    [{ canCreate: true, canNote: true }, ['BAN', 'MUTE', 'WARN', 'Add note']],
    [{ canCreate: false, canNote: true }, ['Add note']],
    [{ canCreate: true, canNote: false }, ['BAN', 'MUTE', 'WARN']],
    [{ canCreate: false, canNote: false }, []],
  ])('with %j offers %j', async (flags, offered) => {
    Object.assign(backend.state.list, flags);
    await openAnn();
    const actions = document.querySelector('[aria-label="Actions"]');
    expect([...(actions?.querySelectorAll('button') ?? [])].map((button) => button.textContent)).toEqual(offered);
  });
});

describe('player action dialog', () => {
  it('titles the kind with the account and tells where a BAN applies', async () => {
    const ui = await openAnn();
    ui.press('BAN');
    expect(ui.dialog()?.textContent).toContain('BAN · Ann');
    expect(ui.dialog()?.textContent).toContain('Applies to the Hub and to the linked Minecraft profile');
    ui.press('Cancel');
    ui.press('← Back to players');
    ui.openAccount('Bo');
    ui.press('MUTE');
    expect(ui.dialog()?.textContent).toContain(
      'Applies to the Hub. This account needs a verified Minecraft profile for in-game enforcement.',
    );
  });

  it.each([
    ['', true],
    ['   \n ', true],
    [' x ', false],
  ])('with reason %j has Confirm disabled: %s', async (reason, disabled) => {
    const ui = await openAnn();
    ui.press('WARN');
    ui.typeReason(reason);
    expect((ui.button('Confirm') as HTMLButtonElement).disabled).toBe(disabled);
    expect((ui.button('Cancel') as HTMLButtonElement).disabled).toBe(false);
  });

  it('shows the duration only for BAN and MUTE, and keeps the choice for every later create', async () => {
    const ui = await openAnn();
    ui.press('MUTE');
    expect(ui.dialog()?.querySelector('select')?.value).toBe('24 hours');
    ui.chooseDuration('10 minutes');
    ui.press('Cancel');
    ui.press('BAN');
    expect(ui.dialog()?.querySelector('select')?.value).toBe('10 minutes');
    ui.press('Cancel');
    ui.press('WARN');
    expect(ui.dialog()?.querySelector('select')).toBeNull();
    ui.typeReason('  Spam in chat  ');
    ui.press('Confirm');
    await ui.settle();
    expect(creates()).toEqual([{ action: 'create', kind: 'WARN', reason: '  Spam in chat  ', duration: '10 minutes' }]);
  });

  it('disables Cancel, Confirm and the punishment buttons while sending', async () => {
    const ui = await openAnn();
    const sending = await sendHeld(ui, 'BAN', 'Cheating');
    for (const name of ['Cancel', 'Confirm', 'BAN', 'MUTE', 'WARN']) {
      expect((ui.button(name) as HTMLButtonElement).disabled).toBe(true);
    }
    sending.release();
    await ui.settle();
    expect(ui.dialog()).toBeNull();
    expect((ui.button('BAN') as HTMLButtonElement).disabled).toBe(false);
  });
});

describe('sending a create', () => {
  it.each([
    ['NOTE', 'Add note', 'Notes'],
    ['WARN', 'WARN', 'Punishments'],
    ['BAN', 'BAN', 'Punishments'],
  ])('a %s closes the dialog, opens %s and reloads the account and the list', async (kind, button, tab) => {
    const ui = await openAnn();
    const listReads = backend.calls('GET /staff/players?').length;
    ui.press(button);
    ui.typeReason('Reason text');
    backend.state.accounts['p-1'].records = [activeBan, { id: 'r-new', type: kind, punishmentId: '42', reason: 'Reason text' }];
    ui.press('Confirm');
    await ui.settle();
    expect(creates()).toEqual([{ action: 'create', kind, reason: 'Reason text', duration: '24 hours' }]);
    expect(ui.dialog()).toBeNull();
    expect(ui.openTab()).toBe(tab);
    expect(ui.text()).toContain('Reason text');
    expect(backend.calls('GET /staff/players?').length).toBe(listReads + 1);
    ui.press('BAN');
    expect(ui.dialog()?.querySelector('textarea')?.value).toBe('');
  });

  it('a refused create keeps the dialog open with the reason, shows the error in it and in the page, and re-requests nothing', async () => {
    const ui = await openAnn();
    ui.press('BAN');
    ui.typeReason('Cheating');
    backend.failNext('POST /staff/players/p-1', 403, { error: 'You may not issue a BAN.' });
    const readsBefore = backend.calls().length;
    ui.press('Confirm');
    await ui.settle();
    expect(ui.alerts()).toEqual(['Error: You may not issue a BAN.', 'Error: You may not issue a BAN.']);
    expect(ui.dialog()?.querySelector('textarea')?.value).toBe('Cheating');
    expect(ui.openTab()).toBe('Overview');
    expect(backend.calls().slice(readsBefore).map((call) => call.method)).toEqual(['POST']);
    expect((ui.button('Confirm') as HTMLButtonElement).disabled).toBe(false);
  });

  it.each([
    ['the account', '/staff/players/p-1'],
    ['the list', '/staff/players?'],
  ])('a poll of %s started before the reload cannot undo what the reload applied', async (_, path) => {
    const ui = await openAnn();
    const before = { list: backend.state.list, account: backend.state.accounts['p-1'] };
    const sending = backend.hold('POST /staff/players/p-1');
    ui.press('BAN');
    ui.typeReason('Reason text');
    ui.press('Confirm');
    const stalePoll = backend.hold(`GET ${path}`);
    await ui.wait(5_000);
    backend.state.list = { ...before.list, players: [player('p-1', { name: 'Ann', banned: true }), player('p-2', { name: 'Bo' })] };
    backend.state.accounts['p-1'] = { records: [activeBan, { ...activeBan, id: 'r-new', punishmentId: '42' }] };
    sending.release();
    await ui.settle();
    stalePoll.release({ status: 200, body: path === '/staff/players?' ? before.list : before.account });
    await ui.settle();
    expect(ui.text()).toContain('#42');
    ui.press('← Back to players');
    expect(ui.text()).toContain('BANNED');
    expect(ui.alerts()).toEqual([]);
  });

  it('sends no reload when the page was left during the send', async () => {
    const ui = await openAnn();
    const sending = await sendHeld(ui, 'Add note', 'Note');
    const callsBefore = backend.calls().length;
    ui.unmount();
    sending.release();
    await ui.settle();
    expect(backend.calls().slice(callsBefore)).toEqual([]);
  });

  it('Escape does not close the dialog while sending', async () => {
    const ui = await openAnn();
    const sending = await sendHeld(ui, 'Add note', 'Note');
    ui.dialog()!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    expect(ui.dialog()).not.toBeNull();
    sending.release({ status: 500, body: { error: 'Too late.' } });
    await ui.settle();
    expect(ui.alerts()).toEqual(['Error: Too late.', 'Error: Too late.']);
  });
});

describe('revoking from the punishment manager', () => {
  async function revokeAnnsBan(ui: PlayersPage, reason: string) {
    ui.press('Punishments');
    ui.press('UNBAN');
    ui.typeReason(reason);
    ui.press('Confirm revocation');
  }

  it('sends the trimmed reason, hides the revoke buttons while sending, and shows the reloaded record', async () => {
    const ui = await openAnn();
    const sending = backend.hold('POST /staff/players/p-1');
    await revokeAnnsBan(ui, '  Appeal accepted ');
    expect(ui.dialog()).toBeNull();
    await ui.settle();
    expect(ui.hasButton('UNBAN')).toBe(false);
    backend.state.accounts['p-1'].records = [{ ...activeBan, revokedAt: NOW, revokedBy: 'admin', revokeReason: 'Appeal accepted' }];
    sending.release();
    await ui.settle();
    expect(creates()).toEqual([{ action: 'revoke', recordId: 'r-ban', reason: 'Appeal accepted' }]);
    expect(ui.text()).toContain('Revoked by admin');
    expect(ui.openTab()).toBe('Punishments');
  });

  it('a refused revoke shows the error in the page and leaves the record active', async () => {
    const ui = await openAnn();
    backend.failNext('POST /staff/players/p-1', 409, { error: 'This punishment is not active.' });
    await revokeAnnsBan(ui, 'Appeal');
    await ui.settle();
    expect(ui.dialog()).toBeNull();
    expect(ui.alerts()).toEqual(['Error: This punishment is not active.']);
    expect(document.querySelector('.pm-status')?.textContent).toBe('ACTIVE');
    expect(ui.hasButton('UNBAN')).toBe(true);
  });

  it('a refusal for an account that was left meanwhile is not shown', async () => {
    const ui = await openAnn();
    const sending = backend.hold('POST /staff/players/p-1');
    await revokeAnnsBan(ui, 'Appeal');
    ui.press('← Back to players');
    sending.release({ status: 409, body: { error: 'This punishment is not active.' } });
    await ui.settle();
    expect(ui.alerts()).toEqual([]);
    expect(ui.rows()).toEqual(['Ann', 'Bo']);
  });

  it('is not offered without canRevoke', async () => {
    backend.state.list.canRevoke = false;
    const ui = await openAnn();
    ui.press('Punishments');
    expect(ui.text()).toContain('ACTIVE');
    expect(ui.hasButton('UNBAN')).toBe(false);
  });
});

// Keyboard and screen-reader use: axe on every page and dialog of the
// console, and a walk through it by key presses alone.
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { expectAccessible } from '../lib/accessibility.mjs';
import { demoPassword, signIn } from '../lib/console.mjs';
import { Key, keyboard } from '../lib/keyboard.mjs';
import { useConsole } from './harness.mjs';

const t = useConsole();
const SEARCH = 'Ash';
const ACCOUNT_TABS = ['Overview', 'Statistics', 'Punishments', 'Notes', 'Audit history'];

t.scenario('every page, the account menu and every dialog have no critical or serious axe violation', async () => {
  await expectAccessible(t.ui, 'Sign-in');
  const ui = await signIn(t.driver, 'admin');
  for (const name of await ui.navEntries()) {
    // By the entry's name: the Ticket and Reports entries carry a count badge.
    await (await ui.find('.sidebar nav .nav-item > span', { text: name })).click();
    await ui.waitForText('.breadcrumb', `Workspace / ${name}`);
    await expectAccessible(ui, name);
  }

  await (await ui.find('.account')).click();
  await ui.find('.account-menu button', { text: 'Sign out' });
  await expectAccessible(ui, 'Account menu');
  await (await ui.find('.account')).click();

  await ui.openNotices();
  await ui.find('.com-dialog h2', { text: 'Notifications' });
  await expectAccessible(ui, 'Notifications dialog');
  await ui.closeNoticesWithEscape();

  await ui.openModule('Players');
  await t.players.search(SEARCH);
  const { players } = await t.backend.readAs('admin', `/staff/players?search=${SEARCH}`);
  await t.players.openAccount(players[0].name);
  for (const tab of ACCOUNT_TABS) {
    await t.players.openTab(tab);
    await expectAccessible(ui, `Player account: ${tab}`);
  }

  await ui.press('BAN', { within: '.players-module' });
  await ui.find('.player-modal', { text: 'BAN ·', partial: true });
  await expectAccessible(ui, 'Player action dialog');
  await ui.press('Cancel', { within: '.player-modal' });
  await ui.gone('.player-modal');

  const reason = `Spamming ${randomUUID().slice(0, 8)}`;
  await t.players.issue('MUTE', reason, { duration: '10 minutes' });
  const card = await t.players.card(reason);
  await ui.press((await t.players.cardDetails(card)).button, { within: card });
  await ui.find('.player-modal', { text: 'Reason for revocation', partial: true });
  await expectAccessible(ui, 'Revoke dialog');
}, { timeoutMs: 180_000 });

t.scenario('by key presses alone: sign in, a page, a player account, a dialog and back, the focus never lost', async () => {
  const keys = keyboard(t.driver);
  const { players } = await t.backend.readAs('admin', '/staff/players?search=');
  const [, second] = players;

  await keys.expectFocus((focus) => focus.autocomplete === 'username', 'the login field on opening');
  await keys.press('admin', Key.TAB);
  await keys.expectFocus((focus) => focus.autocomplete === 'current-password', 'the password field');
  await keys.press(demoPassword(), Key.ENTER);
  await t.ui.frame();
  await keys.expectFocus((focus) => focus.tag === 'h1' && focus.text === 'Dashboard', 'the page heading after sign-in');

  await keys.tabTo((focus) => focus.text === 'Players', 'the sidebar entry "Players"', { back: true });
  await keys.press(Key.ENTER);
  await t.ui.waitForText('.breadcrumb', 'Workspace / Players');
  await keys.expectFocus((focus) => focus.text === 'Players', 'the sidebar entry after the page switch');

  await keys.tabTo((focus) => focus.text === 'Skip to content', 'the skip link', { back: true });
  await keys.press(Key.ENTER);
  await keys.expectFocus((focus) => focus.tag === 'h1' && focus.text === 'Players', 'the page heading after the skip link');

  await t.ui.find('.player-table tbody button', { text: second.name, timeoutMs: 15_000 });
  const row = await keys.tabTo((focus) => focus.inTable, 'the players table');
  assert.equal(row.text, players[0].name, 'the table is entered on its first row');
  await keys.press(Key.ARROW_DOWN);
  await keys.expectFocus((focus) => focus.inTable && focus.text === second.name, 'the second row');
  await keys.press(Key.ENTER);
  await keys.expectFocus((focus) => focus.tag === 'h2' && focus.text === second.name, "the account's heading");

  await keys.tabTo((focus) => focus.role === 'tab', 'the account tabs', { limit: 3 });
  await keys.press(Key.ARROW_RIGHT);
  await keys.expectFocus((focus) => focus.text === 'Statistics' && focus.selected === 'true', 'the tab "Statistics", open');
  await t.players.waitForOpenTab('Statistics');

  await keys.tabTo((focus) => focus.text === 'BAN', 'the BAN button', { limit: 3 });
  await keys.press(Key.ENTER);
  await keys.expectFocus((focus) => focus.inDialog, 'the action dialog');
  for (let press = 0; press < 8; press += 1) {
    await keys.press(Key.TAB);
    assert.ok((await keys.focused()).inDialog, `Tab ${press + 1} stays in the dialog`);
  }
  const stayedInside = await t.driver.executeScript(`
    document.querySelector('.sidebar .nav-item').focus();
    return document.activeElement.closest('dialog[open]') !== null;`);
  assert.ok(stayedInside, 'the page behind the dialog takes no focus');
  await keys.press(Key.ESCAPE);
  await t.ui.gone('.player-modal');
  await keys.expectFocus((focus) => focus.text === 'BAN', 'the BAN button after Escape');

  await keys.tabTo((focus) => focus.text === '← Back to players', 'the back button', { back: true, limit: 10 });
  await keys.press(Key.ENTER);
  await keys.expectFocus((focus) => focus.inTable && focus.text === second.name, 'the row of the account left');
}, { timeoutMs: 120_000 });

// The command palette and the keyboard-shortcuts sheet, by the keys a staff
// member presses: Ctrl+K, a name typed, the arrows and Enter; "?" and Escape.
import assert from 'node:assert/strict';
import { expectAccessible } from '../lib/accessibility.mjs';
import { signIn } from '../lib/console.mjs';
import { Key, keyboard } from '../lib/keyboard.mjs';
import { serversUi } from '../lib/servers.mjs';
import { useConsole } from './harness.mjs';

const t = useConsole();

// The text of the highlighted option's label, or null.
const HIGHLIGHTED = `
  const field = document.querySelector('dialog[open] [role="combobox"]');
  const id = field?.getAttribute('aria-activedescendant');
  return id ? document.getElementById(id)?.firstElementChild?.textContent ?? null : null;`;

async function openPalette(keys) {
  await t.driver.actions().keyDown(Key.CONTROL).sendKeys('k').keyUp(Key.CONTROL).perform();
  return keys.expectFocus((focus) => focus.role === 'combobox' && focus.inDialog, 'the palette field');
}

/** Types `text` into the palette, waits for the option `label` of `kind`, walks to it with Down and chooses it with Enter. */
async function choose(keys, text, label, kind) {
  await keys.press(text);
  await t.ui.find('dialog[open] [role="option"] > span:first-child', { text: label, timeoutMs: 15_000 });
  for (let presses = 0; (await t.ui.run(HIGHLIGHTED)) !== label; presses += 1) {
    assert.ok(presses < 20, `Down reaches "${label}"`);
    await keys.press(Key.ARROW_DOWN);
  }
  const option = await t.ui.run(`
    const field = document.querySelector('dialog[open] [role="combobox"]');
    return document.getElementById(field.getAttribute('aria-activedescendant')).lastElementChild.textContent;`);
  assert.equal(option, kind);
  await keys.press(Key.ENTER);
  await t.ui.gone('dialog[open]');
}

t.scenario('Ctrl+K finds a player by name and opens the account; the palette and the shortcuts sheet pass axe', async () => {
  const { players } = await t.backend.readAs('admin', '/staff/players?search=Ash');
  const [target] = players;
  const keys = keyboard(t.driver);
  await signIn(t.driver, 'admin');
  await keys.expectFocus((focus) => focus.tag === 'h1', 'the page heading after sign-in');

  await openPalette(keys);
  await expectAccessible(t.ui, 'Command palette');
  await keys.press(Key.ESCAPE);
  await t.ui.gone('dialog[open]');
  await keys.expectFocus((focus) => focus.tag === 'h1' && focus.text === 'Dashboard', 'the heading again after Escape');

  await keys.press('?');
  await t.ui.find('dialog[open] h2', { text: 'Keyboard shortcuts' });
  await t.ui.find('dialog[open] th', { text: 'Ctrl+K' });
  await expectAccessible(t.ui, 'Keyboard shortcuts');
  await keys.press(Key.ESCAPE);
  await t.ui.gone('dialog[open]');

  await openPalette(keys);
  await choose(keys, target.name, target.name, 'Player');
  await t.ui.waitForText('.breadcrumb', 'Workspace / Players');
  // The account opens of itself, without a press on its row.
  await t.ui.find('button', { text: '← Back to players', timeoutMs: 15_000 });
  await t.ui.find('.players-module h2', { text: target.name });
});

t.scenario('Ctrl+K finds a game server of the directory read and opens its page', async () => {
  const { servers } = await t.backend.readAs('admin', '/staff/game/servers');
  const [target] = servers;
  const keys = keyboard(t.driver);
  const ui = await signIn(t.driver, 'admin');
  await ui.openModule('Servers');
  await serversUi(t.driver).cardNames();
  await ui.openModule('Dashboard');

  await openPalette(keys);
  await choose(keys, target.name, target.name, 'Server');
  await t.ui.waitForText('.breadcrumb', 'Workspace / Servers');
  await serversUi(t.driver).detailOf(target.name, { timeoutMs: 15_000 });
});

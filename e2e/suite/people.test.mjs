// The account's own security in Settings (its sessions, revoking another
// device's) and the read-only Users page on each of its tabs.
import assert from 'node:assert/strict';
import { expectAccessible } from '../lib/accessibility.mjs';
import { signIn } from '../lib/console.mjs';
import { openBrowser } from './engines.mjs';
import { useConsole } from './harness.mjs';

const t = useConsole();
const SECURITY = '.security-module';

t.scenario(
  'a second device revokes the other sessions from Settings, and the first is sent back to the sign-in view',
  async () => {
    const first = await signIn(t.driver, 'admin');
    const second = await openBrowser();
    try {
      const ui = await signIn(second.driver, 'admin');
      await ui.openModule('Settings');
      await ui.find(`${SECURITY} h2`, { text: 'Account & Security' });
      await ui.find(`${SECURITY} .security-note`, { text: ' · Current', partial: true });
      await ui.find(`${SECURITY} .security-note`, { text: ' · Active', partial: true });
      await expectAccessible(ui, 'Settings');

      await ui.press('Revoke other sessions', { within: SECURITY });
      const prompt = await second.driver.wait(() => second.driver.switchTo().alert().catch(() => false), 5_000);
      assert.equal(await prompt.getText(), 'Revoke other sessions in this application?');
      await prompt.accept();
      await ui.gone(`${SECURITY} .security-note`, { text: ' · Active', partial: true });
      await ui.find(`${SECURITY} li`, { text: 'Other sessions revoked', partial: true });

      // The first device's keepalive finds its session revoked.
      await first.signInView({ timeoutMs: 45_000 });
      const live = (await t.backend.sessionsOf('admin')).filter((session) => !session.revoked);
      assert.equal(live.length, 1);
    } finally {
      await second.quit();
    }
  },
  { timeoutMs: 120_000 },
);

for (const account of ['admin', 'moderator']) {
  t.scenario(`the Users page shows every tab to ${account}`, async () => {
    // A change made through the devserver, so that the audit trail has an entry.
    const token = await t.backend.tokenFor('support');
    assert.equal((await t.backend.api('/auth/sessions/others', { method: 'DELETE', token })).status, 204);
    const ui = await signIn(t.driver, account);
    await ui.openModule('Users');
    await ui.find('.staff-root h2', { text: 'Staff management' });
    await ui.find('.staff-panel td', { text: 'ADMIN' });
    await ui.find('.staff-panel td', { text: 'support@example.net' });
    await expectAccessible(ui, 'Users: Accounts');

    await ui.press('Roles', { within: '.staff-tabs' });
    await ui.find('.staff-line strong', { text: 'MODERATOR' });
    await ui.find('.staff-line .staff-small', { text: 'Level 60', partial: true });
    await expectAccessible(ui, 'Users: Roles');

    await ui.press('Audit', { within: '.staff-tabs' });
    await ui.find('.staff-panel p', { text: ' · support · DELETE /auth/sessions/others', partial: true });
    await expectAccessible(ui, 'Users: Audit');
    assert.equal(await ui.findAll('[role="alert"]', { within: '.staff-root' }).then((found) => found.length), 0);
  });
}

t.scenario('the Users page refuses a tab without its permission, without a request', async () => {
  const ui = await signIn(t.driver, 'support');
  await ui.openModule('Users');
  await ui.find('.staff-root [role="alert"]', { text: 'Error: Access denied' });
  const calls = await t.backend.requests({ since: t.since });
  assert.ok(!calls.some((call) => call.path.startsWith('/staff/users')), 'no request for a refused tab');
});

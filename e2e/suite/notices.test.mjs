// The notices bell in the top bar: its unread badge, the dialog and "Mark all read".
import assert from 'node:assert/strict';
import { signIn } from '../lib/console.mjs';
import { waitFor } from '../lib/wait.mjs';
import { useConsole } from './harness.mjs';

const t = useConsole();
const DIALOG = '.com-dialog';

/** The admin's notices as the devserver holds them, as the dialog lists them. */
async function expectedList() {
  const { notices } = await t.backend.readAs('admin', '/communication?notices=1');
  const shown = notices.map((notice) => `${notice.read ? '' : '● '}${notice.text}`.replace(/\s+/g, ' ').trim());
  return { shown, unread: notices.filter((notice) => !notice.read).length };
}

async function signedInWithBadge() {
  const { shown, unread } = await expectedList();
  assert.ok(unread > 0, 'the seed gives the admin unread notices');
  const ui = await signIn(t.driver, 'admin');
  await waitFor(async () => (await ui.bellBadge()) === unread, { what: `the bell's badge to read ${unread}` });
  return { ui, shown };
}

t.scenario('the bell counts the unread notices, and "Mark all read" clears them here and at the devserver', async () => {
  const { ui, shown } = await signedInWithBadge();
  await ui.openNotices();
  await ui.find(`${DIALOG} h2, ${DIALOG} h1, ${DIALOG} h3`, { text: 'Notifications' });
  assert.deepEqual(await ui.notices(), shown);

  await ui.press('Mark all read', { within: DIALOG });
  await waitFor(async () => (await ui.bellBadge()) === null, { what: 'the badge to go' });
  assert.deepEqual(await ui.notices(), shown.map((text) => text.replace(/^● /, '')));
  const [markAll] = await ui.findAll('button', { text: 'Mark all read', within: DIALOG });
  assert.equal(await markAll.isEnabled(), false);
  assert.equal((await expectedList()).unread, 0);

  await ui.closeNoticesWithEscape();
});

t.scenario('failures show inside the dialog and keep the list and its marks', async () => {
  const { ui, shown } = await signedInWithBadge();
  // Opening loads at once; two faults, so that a poll landing first cannot use up the only one.
  await t.backend.failNext('/communication', 500, { method: 'GET', times: 2 });
  await ui.openNotices();
  await ui.find(`${DIALOG} *`, { text: 'Notifications could not be loaded.' });
  assert.deepEqual(await ui.notices(), shown);

  await t.backend.failNext('/communication', 500, { method: 'POST' });
  await ui.press('Mark all read', { within: DIALOG });
  await ui.find(`${DIALOG} *`, { text: 'Notifications could not be marked as read.' });
  assert.deepEqual(await ui.notices(), shown);
  assert.equal(await ui.bellBadge(), shown.filter((text) => text.startsWith('● ')).length);
});

// What only the real shell can get wrong: the page's keyboard shortcuts
// against the menu's accelerators, and the Origin its requests carry.
import assert from 'node:assert/strict';
import { signIn } from '../lib/console.mjs';
import { waitFor } from '../lib/wait.mjs';
import { findWindow, pressKeys } from '../lib/x11.mjs';
import { useConsole } from './harness.mjs';

const t = useConsole();

// Real key presses (XTEST) into the shell's window: they take the same road
// through GTK as a user's keyboard, menu accelerators included. WebDriver's
// own synthesized Ctrl+Z never reaches the editor, even in a bare input.
const keys = async (...names) => pressKeys(process.env, await findWindow(process.env, 'TESSARON'), ...names);

t.scenario(
  'Ctrl+C, Ctrl+V and Ctrl+Z act on the sign-in fields, not on the menu',
  async () => {
    const { ui } = t;
    const { login, password } = await ui.signInView();
    const valueOf = (field, expected, what) =>
      waitFor(async () => (await ui.value(field)) === expected, { timeoutMs: 3_000, what });

    await login.click();
    await login.sendKeys('moderator');
    await keys('ctrl+a', 'ctrl+c');
    await password.click();
    await keys('ctrl+v');
    await valueOf(password, 'moderator', 'Ctrl+V to paste the copied login into the password field');

    await login.click();
    await keys('End', 'ctrl+v');
    await valueOf(login, 'moderatormoderator', 'Ctrl+V to paste at the end of the login');
    await keys('ctrl+z');
    await valueOf(login, 'moderator', 'Ctrl+Z to undo the paste');
  },
  { engines: ['webkit'] },
);

t.scenario("every request of the page reaches the devserver with the page's Origin", async () => {
  const ui = await signIn(t.driver, 'admin');
  await ui.connection('API connected');
  await ui.openNotices();
  const requests = await t.backend.requests({ since: t.since });
  const paths = new Set(requests.map((entry) => entry.path));
  for (const path of ['/auth/login', '/staff/access', '/auth/me', '/auth/permissions', '/health', '/staff/overview']) {
    assert.ok(paths.has(path), `the devserver saw ${path}: ${[...paths].join(', ')}`);
  }
  const strays = requests.filter((entry) => entry.origin !== t.pageOrigin);
  assert.deepEqual(strays, [], `every request with Origin ${t.pageOrigin}`);
});

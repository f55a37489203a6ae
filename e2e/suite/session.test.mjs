// Sign-in, the frame, the live dashboard, sign-out and the end of a session.
import assert from 'node:assert/strict';
import { signIn } from '../lib/console.mjs';
import { waitFor } from '../lib/wait.mjs';
import { useConsole } from './harness.mjs';

const t = useConsole();

const ALL_ENTRIES = [
  'Dashboard', 'Analytics', 'Servers', 'Releases', 'Logs', 'Boards', 'Chat',
  'Ticket', 'Recruitments', 'Reports', 'Players', 'Users', 'Settings',
];
const DESKTOP_DEVICE = 'TESSARON desktop';
const SIX_HOURS_MS = 6 * 3_600_000;

/** The page's own sign-in sessions of an account, as the devserver holds them. */
async function desktopSessions(username) {
  return (await t.backend.sessionsOf(username)).filter((session) => session.device_name === DESKTOP_DEVICE);
}

/** The page's calls since the test began, preflights left out: "METHOD /path status". */
async function pageCalls() {
  return (await t.backend.requests({ since: t.since }))
    .filter((entry) => entry.method !== 'OPTIONS')
    .map((entry) => `${entry.method} ${entry.path} ${entry.status}`);
}

t.scenario('the administrator signs in to a live dashboard whose online players follow the simulation', async () => {
  const ui = await signIn(t.driver, 'admin');
  await ui.waitForText('.breadcrumb', 'Workspace / Dashboard');
  assert.deepEqual(await ui.navEntries(), ALL_ENTRIES);
  await ui.connection('API connected');

  const overview = await t.backend.readAs('admin', '/staff/overview');
  assert.deepEqual(await ui.tile('Open tickets'), { value: String(overview.tickets), note: 'Live open cases' });
  assert.deepEqual(await ui.tile('Pending reports'), { value: String(overview.reports), note: 'Live unresolved reports' });
  assert.deepEqual(await ui.tile('Registered accounts'), { value: String(overview.registered), note: 'Core API' });
  assert.equal(await ui.badge('Ticket'), String(overview.tickets));
  assert.equal(await ui.badge('Reports'), String(overview.reports));

  const first = await ui.waitForTile('Online players', ({ value, note }) => /^\d+$/.test(value) && note === 'Online');
  assert.deepEqual(await ui.tile('Active servers'), { value: '1', note: 'Online' });

  // Refresh fetches the status at once, so the moved clock shows without waiting a poll.
  await t.backend.advanceClock(SIX_HOURS_MS);
  await ui.refresh();
  const moved = await ui.waitForTile('Online players', ({ value }) => /^\d+$/.test(value) && value !== first.value);
  assert.ok(Number(moved.value) <= 500, `online players ${moved.value} within the server's 500 slots`);

  await t.backend.forceGameServer('offline');
  await ui.refresh();
  await ui.waitForTile('Active servers', (tile) => tile.value === '0' && tile.note === 'Offline');
  assert.deepEqual(await ui.tile('Online players'), { value: '—', note: 'Offline' });
});

t.scenario('an account that is not staff gets "Access denied: staff only." and its new token is revoked', async () => {
  await t.ui.submitSignIn('visitor');
  await t.ui.signInMessage('Access denied: staff only.');
  const { login, password } = await t.ui.signInView();
  assert.equal(await t.ui.value(login), 'visitor');
  assert.equal(await t.ui.value(password), '');

  const [session] = await waitFor(async () => {
    const sessions = await desktopSessions('visitor');
    return sessions.length === 1 && sessions[0].revoked && sessions;
  }, { what: "the visitor's one desktop session to be revoked" });
  assert.equal(session.revoked, true);
  const calls = await pageCalls();
  assert.deepEqual(calls.slice(0, 2), ['POST /auth/login 200', 'GET /staff/access 403']);
  assert.match(calls[2], /^POST \/auth\/logout 20[04]$/);
  assert.equal(calls.length, 3, `no other call: ${calls.join(', ')}`);
});

t.scenario('a failed sign-in shows its message, keeps the login, empties the password and revokes a half-made session', async () => {
  const cases = [
    { fault: null, password: 'not-the-password', message: 'Invalid credentials or expired session.', issued: false },
    { fault: ['/auth/me', 500], message: 'API error 500', issued: true },
    { fault: ['/auth/permissions', 503], message: 'API error 503', issued: true },
  ];
  for (const { fault, password, message, issued } of cases) {
    await t.backend.reset();
    if (fault) await t.backend.failNext(...fault);
    await t.ui.submitSignIn('moderator', password);
    await t.ui.signInMessage(message);
    const fields = await t.ui.signInView();
    assert.equal(await t.ui.value(fields.login), 'moderator', message);
    assert.equal(await t.ui.value(fields.password), '', message);
    const sessions = await waitFor(async () => {
      const now = await desktopSessions('moderator');
      return now.every((session) => session.revoked) && now;
    }, { what: `every desktop session revoked after "${message}"` });
    assert.equal(sessions.length, issued ? 1 : 0, message);
  }
});

t.scenario('while signing in the button reads "Connecting…" and is disabled', async () => {
  // A held call that then fails (the devserver answers a hang with 504).
  await t.backend.hangNext('/staff/access', { delayMs: 1_500 });
  await t.ui.submitSignIn('admin');
  const button = await t.ui.find('form button', { text: 'Connecting…' });
  assert.equal(await button.isEnabled(), false);
  await t.ui.signInMessage('API error 504');
  assert.equal(await (await t.ui.find('form button', { text: 'Sign in' })).isEnabled(), true);
});

t.scenario('a sign-out whose revocation fails still signs out, with "Local logout only: server revocation failed."', async () => {
  const ui = await signIn(t.driver, 'admin');
  await t.backend.failNext('/auth/logout', 500);
  await ui.signOut();
  await ui.signInMessage('Local logout only: server revocation failed.');
  const [session] = await desktopSessions('admin');
  assert.equal(session.revoked, false, 'kept on the server, dropped locally');
});

t.scenario('the moderator, without releases.manage, sees twelve entries and no Releases', async () => {
  const ui = await signIn(t.driver, 'moderator');
  assert.deepEqual(await ui.navEntries(), ALL_ENTRIES.filter((name) => name !== 'Releases'));
});

t.scenario('sign-out revokes the session, returns to the sign-in view and leaves no timer running', async () => {
  const before = await t.ui.timers();
  const ui = await signIn(t.driver, 'admin');
  await ui.connection('API connected');
  const running = await ui.timers();
  assert.ok(running.intervals > before.intervals, `the frame's polls run: ${JSON.stringify({ before, running })}`);

  await ui.openModule('Players');
  await ui.type(await ui.filterBox(), 'ash');
  const { login, password } = await ui.signOut();
  assert.equal(await ui.value(login), 'admin');
  assert.equal(await ui.value(password), '');
  const form = await ui.text('form');
  assert.ok(!form.includes('Local logout only'), `no message after a revocation that succeeded: ${form}`);

  const after = await waitFor(async () => {
    const now = await ui.timers();
    return now.intervals === before.intervals && now.timeouts === before.timeouts && now;
  }, { timeoutMs: 3_000, what: `the timers to return to ${JSON.stringify(before)}` });
  assert.deepEqual(after, before);
  const [session] = await desktopSessions('admin');
  assert.equal(session.revoked, true);

  // A new session starts afresh on the Dashboard with an empty filter.
  await signIn(t.driver, 'admin');
  await ui.waitForText('.breadcrumb', 'Workspace / Dashboard');
  assert.equal(await ui.value(await ui.filterBox()), '');
});

t.scenario(
  'a failing backend shows "API disconnected", and the next keepalive ends the session',
  async () => {
    const ui = await signIn(t.driver, 'admin');
    await ui.connection('API connected');
    await t.backend.failAlways('/health', 500);
    await t.backend.failAlways('/staff/access', 500);

    await ui.connection('API disconnected', { timeoutMs: 10_000 });
    assert.equal((await ui.tile('Open tickets')).value, '—');
    assert.equal(await ui.badge('Ticket'), null);
    assert.equal(await ui.badge('Reports'), null);

    // The keepalive checks 30 s after sign-in: the suite's one wait of real page time.
    await ui.signInMessage('Session unavailable. Sign in again.', { timeoutMs: 45_000 });
    const calls = await pageCalls();
    assert.ok(calls.includes('GET /staff/access 500'), calls.join(', '));
    assert.ok(!calls.some((call) => call.startsWith('POST /auth/logout')), 'no revocation after a failed keepalive');
    const [session] = await desktopSessions('admin');
    assert.equal(session.revoked, false, 'the session is dropped locally only');
  },
  { timeoutMs: 90_000 },
);

import { describe, expect, it, vi } from 'vitest';
import { showConsole, useFakeConsole, wait } from '../../test/consoleDriver';
import type { FakeBackend, Reply } from '../../test/fakeBackend';

let backend: FakeBackend;
useFakeConsole((fresh) => (backend = fresh));

const SIGN_IN_PATHS = ['/auth/login', '/staff/access', '/auth/me', '/auth/permissions'];

describe('sign-in', () => {
  it('makes the four calls in order, then shows the Dashboard and keeps nothing on disk', async () => {
    const ui = showConsole();
    await ui.signIn('admin', 'secret');

    expect(ui.signedIn()).toBe(true);
    expect(ui.title()).toBe('Dashboard');
    const [login, access, me, permissions] = backend.calls().slice(0, 4);
    expect([login, access, me, permissions].map((call) => `${call.method} ${call.path}`)).toEqual([
      'POST /auth/login',
      'GET /staff/access',
      'GET /auth/me',
      'GET /auth/permissions',
    ]);
    expect(login.headers).toEqual({ 'Content-Type': 'application/json' });
    expect(login.body).toEqual({ login: 'admin', password: 'secret', device: 'TESSARON desktop', audience: 'tessaron' });
    for (const call of [access, me, permissions]) expect(call.headers).toEqual({ Authorization: 'Bearer token-1' });
    expect([localStorage.length, sessionStorage.length, document.cookie]).toEqual([0, 0, '']);
  });

  it('reads "Connecting…" and is disabled while it runs, so a second submit sends nothing', async () => {
    const held = backend.hold('/auth/login');
    const ui = showConsole();
    ui.typeLogin('admin');
    ui.typePassword('secret');
    ui.submit();
    await wait();
    const button = document.querySelector('button[type="submit"]') as HTMLButtonElement;
    expect([button.textContent, button.disabled]).toEqual(['Connecting…', true]);
    ui.submit();
    expect(backend.count('/auth/login')).toBe(1);
    held.release();
    await wait();
    expect(ui.signedIn()).toBe(true);
  });

  it('cannot be submitted while a field is empty', async () => {
    const ui = showConsole();
    ui.typeLogin('admin');
    ui.submit();
    await wait();
    expect(backend.calls()).toEqual([]);
  });

  const noToken: Reply = { status: 200, body: { user: 'admin' } };
  it.each<[string, string, Reply | 'hang', string, boolean]>([
    ['"/auth/login" answers 401', '/auth/login', { status: 401 }, 'Invalid credentials or expired session.', false],
    ['"/auth/login" answers 503', '/auth/login', { status: 503 }, 'API error 503', false],
    ['"/auth/login" is unreachable', '/auth/login', 'network', 'Failed to fetch', false],
    ['"/auth/login" passes the time limit', '/auth/login', 'hang', 'signal timed out', false],
    ['"/auth/login" gives no token', '/auth/login', noToken, 'Connection failed', false],
    ['"/staff/access" answers 403', '/staff/access', { status: 403 }, 'Access denied: staff only.', true],
    ['"/staff/access" passes the time limit', '/staff/access', 'hang', 'signal timed out', true],
    ['"/auth/me" answers 500', '/auth/me', { status: 500 }, 'API error 500', true],
    ['"/auth/me" is not JSON', '/auth/me', { status: 200, raw: '<html>' }, expect.any(String) as unknown as string, true],
    ['"/auth/me" answers null', '/auth/me', { status: 200, body: null }, 'Connection failed', true],
    ['"/auth/me" answers a list', '/auth/me', { status: 200, body: [{ username: 'admin' }] }, 'Connection failed', true],
    ['"/auth/permissions" answers 502', '/auth/permissions', { status: 502 }, 'API error 502', true],
    ['"/auth/permissions" is unreachable', '/auth/permissions', 'network', 'Failed to fetch', true],
    ['"/auth/permissions" has no list', '/auth/permissions', { status: 200, body: { roles: ['admin'] } }, 'Connection failed', true],
    ['"/auth/permissions" has a text for a list', '/auth/permissions', { status: 200, body: { permissions: 'servers.read' } }, 'Connection failed', true],
    ['"/auth/permissions" answers 204', '/auth/permissions', { status: 204 }, 'Connection failed', true],
  ])('%s: the failure is shown, an issued token revoked', async (_, path, reply, message, revoked) => {
    if (reply === 'hang') backend.hold(path);
    else backend.answerNext(path, reply);
    const ui = showConsole();
    await ui.signIn('moderator@example.net', 'wrong');
    await wait(10_000);

    expect(ui.signedIn()).toBe(false);
    expect(ui.alert()).toEqual(message);
    expect(ui.alert()).not.toBe('');
    expect([ui.login(), ui.password()]).toEqual(['moderator@example.net', '']);
    expect(ui.hasButton('Sign in')).toBe(true);
    // The sign-in stops at the failed step.
    expect(backend.calls().filter((call) => SIGN_IN_PATHS.includes(call.path)).at(-1)?.path).toBe(path);
    const revocations = backend.calls('/auth/logout');
    expect(revocations.map((call) => call.headers)).toEqual(revoked ? [{ Authorization: 'Bearer token-1' }] : []);
  });

  it('shows the failed step, not the revocation, when the revocation fails too', async () => {
    backend.answerNext('/staff/access', { status: 403 });
    backend.answer('/auth/logout', 'network');
    const ui = showConsole();
    await ui.signIn();
    expect(ui.alert()).toBe('Access denied: staff only.');
    expect(backend.count('/auth/logout')).toBe(1);
  });

  it('clears the message of the last attempt when a new one starts', async () => {
    backend.answerNext('/auth/login', { status: 401 });
    const ui = showConsole();
    await ui.signIn();
    expect(ui.alert()).toBe('Invalid credentials or expired session.');
    backend.hold('/auth/login');
    ui.typePassword('secret');
    ui.submit();
    await wait();
    expect(ui.alert()).toBeNull();
  });
});

describe('keepalive', () => {
  it('checks "/staff/access" every 30 000 ms, the first check 30 000 ms after sign-in', async () => {
    const ui = showConsole();
    await ui.signIn();
    const checks = () => backend.count('/staff/access') - 1;
    await wait(29_999);
    expect(checks()).toBe(0);
    await wait(1);
    expect(checks()).toBe(1);
    expect(backend.calls('/staff/access').at(-1)?.headers).toEqual({ Authorization: 'Bearer token-1' });
    await wait(30_000);
    expect(checks()).toBe(2);
  });

  it.each<[string, Reply | 'hang']>([
    ['a failed status', { status: 401 }],
    ['a transport failure', 'network'],
    ['the time limit', 'hang'],
  ])('ends the session locally at the first check that fails through %s', async (_, reply) => {
    const ui = showConsole();
    await ui.signIn('admin', 'secret');
    if (reply === 'hang') backend.hold('/staff/access');
    else backend.answerNext('/staff/access', reply);
    await wait(30_000);
    await wait(10_000);

    expect(ui.signedIn()).toBe(false);
    expect(ui.alert()).toBe('Session unavailable. Sign in again.');
    expect([ui.login(), ui.password()]).toEqual(['admin', '']);
    expect(backend.count('/auth/logout')).toBe(0);
  });

  it('ignores a failing check for a token that is no longer current', async () => {
    const ui = showConsole();
    await ui.signIn();
    const lateCheck = backend.hold('/staff/access');
    await wait(30_000);
    await ui.signOut();
    expect(ui.alert()).toBeNull();
    await ui.signIn();
    expect(backend.calls('/staff/access').at(-1)?.headers.Authorization).toBe('Bearer token-2');

    lateCheck.release({ status: 401 });
    await wait();
    expect(ui.signedIn()).toBe(true);
    expect(ui.alert()).toBeNull();
    // The new token's own timer starts afresh.
    const before = backend.count('/staff/access');
    await wait(29_999);
    expect(backend.count('/staff/access')).toBe(before);
    await wait(1);
    expect(backend.calls('/staff/access').at(-1)?.headers.Authorization).toBe('Bearer token-2');
  });
});

describe('sign-out', () => {
  it.each([
    ['under way', 30_000],
    ['falling due', 29_000],
  ])('keeps the frame until the revocation ends, though a check %s fails meanwhile', async (_, signOutAt) => {
    const ui = showConsole();
    await ui.signIn();
    const check = backend.hold('/staff/access');
    await wait(signOutAt);
    const revocation = backend.hold('/auth/logout');
    await ui.signOut();
    check.release({ status: 401 });
    await wait(1_000);
    expect([ui.signedIn(), ui.alert()]).toEqual([true, null]);

    revocation.release();
    await wait();
    expect([ui.signedIn(), ui.alert()]).toEqual([false, null]);
  });

  it.each<[string, Reply | 'hang', string | null]>([
    ['succeeds', { status: 204 }, null],
    ['is refused', { status: 500 }, 'Local logout only: server revocation failed.'],
    ['cannot reach the backend', 'network', 'Local logout only: server revocation failed.'],
    ['passes the time limit', 'hang', 'Local logout only: server revocation failed.'],
  ])('returns to the sign-in view when the revocation %s', async (_, reply, message) => {
    const ui = showConsole();
    await ui.signIn('admin', 'secret');
    if (reply === 'hang') backend.hold('/auth/logout');
    else backend.answerNext('/auth/logout', reply);
    await ui.signOut();
    await wait(10_000);

    expect(ui.signedIn()).toBe(false);
    expect(ui.alert()).toBe(message);
    expect([ui.login(), ui.password()]).toEqual(['admin', '']);
    const [revocation] = backend.calls('/auth/logout');
    expect([revocation.method, revocation.headers, revocation.body]).toEqual([
      'POST',
      { Authorization: 'Bearer token-1' },
      undefined,
    ]);
  });

  it('keeps the frame with "Sign out" disabled while the revocation runs', async () => {
    const ui = showConsole();
    await ui.signIn();
    const revocation = backend.hold('/auth/logout');
    await ui.signOut();
    expect(ui.signedIn()).toBe(true);
    ui.toggleAccountMenu();
    expect((document.querySelector('.account-menu button:last-child') as HTMLButtonElement).disabled).toBe(true);
    revocation.release();
    await wait();
    expect(ui.signedIn()).toBe(false);
  });

  it('leaves no timer behind, even with requests in flight', async () => {
    const ui = showConsole();
    expect(vi.getTimerCount()).toBe(0);
    await ui.signIn();
    backend.hold('/staff/access');
    await wait(30_000);
    ui.press('Help & documentation');
    backend.hold('/health');
    backend.hold('/staff/game/server');
    ui.press('Refresh');
    await wait();
    expect(vi.getTimerCount()).toBeGreaterThan(0);

    await ui.signOut();
    expect(ui.signedIn()).toBe(false);
    expect(vi.getTimerCount()).toBe(0);
  });
});

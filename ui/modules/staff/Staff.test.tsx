import { fireEvent, screen } from '@testing-library/preact';
import { beforeEach, describe, expect, it } from 'vitest';
import { fakeBackend, type FakeBackend } from '../../test/fakeBackend';
import { renderModule } from '../../test/renderModule';
import { elapse, expectNoTimerLeft, useFakeTime } from '../../test/time';
import Staff from './Staff';

const USERS = 'GET /staff/users';
const ROLES = 'GET /staff/roles';
const AUDIT = 'GET /staff/audit';
const EVERY = ['users.read', 'roles.manage', 'audit.read'];
const CREATED = '2026-03-04T05:06:07Z';

const users = [
  { id: 1, username: 'ann', email: 'ann@example.net', roles: ['admin', 'moderator'], status: 'active' },
  { id: 2, username: 'bob', email: 'bob@example.net', status: 'disabled' },
];
const roles = [
  { id: 1, name: 'admin', level: 100, permissions: ['users.read', 'audit.read'] },
  { id: 2, name: 'helper', level: 10 },
];
const events = [
  { id: 1, created_at: CREATED, actor: 'ann', action: 'Role changed' },
  { id: 2, created_at: CREATED, actor: null, action: 'Account created' },
  { id: 3, created_at: CREATED, action: 'Server stopped' },
  { id: 4, created_at: CREATED, actor: '', action: 'Notice sent' },
  { id: 5, created_at: 'not a date', actor: 'ann', action: 'Ticket closed' },
];

let backend: FakeBackend;
useFakeTime();
beforeEach(() => {
  backend = fakeBackend();
  backend.answer(USERS, { body: { users } });
  backend.answer(ROLES, { body: { roles } });
  backend.answer(AUDIT, { body: { events } });
});

async function showStaff(permissions: string[] | 'no profile' = EVERY, token = 'tok-1') {
  const drawn = renderModule(<Staff />, { token, permissions: permissions === 'no profile' ? undefined : permissions });
  await elapse(0);
  return drawn;
}

async function openTab(name: string) {
  fireEvent.click(screen.getByRole('button', { name }));
  await elapse(0);
}

const panel = () => document.querySelector('.staff-panel')!;
const rows = () => [...panel().querySelectorAll('tbody tr')].map((row) => [...row.querySelectorAll('td')].map((cell) => cell.textContent));
const panelLines = () => [...panel().querySelectorAll('p, .staff-line')].map((line) => line.textContent);
const alertText = () => screen.queryByRole('alert')?.textContent ?? null;
const requests = () => backend.calls().length;
const local = new Date(CREATED).toLocaleString();

describe('the tabs', () => {
  it('opens on Accounts: names, e-mails, roles upper-cased and joined, status', async () => {
    await showStaff();
    expect(document.querySelector('.staff-tab.active')?.textContent).toBe('Accounts');
    expect([...panel().querySelectorAll('th')].map((th) => th.textContent)).toEqual(['Staff account', 'Email', 'Roles', 'Status']);
    expect(rows()).toEqual([
      ['ann', 'ann@example.net', 'ADMIN, MODERATOR', 'active'],
      ['bob', 'bob@example.net', '', 'disabled'],
    ]);
  });

  it('shows the roles with their level and permissions', async () => {
    await showStaff();
    await openTab('Roles');
    expect(panelLines()).toEqual(['ADMINLevel 100 · users.read, audit.read', 'HELPERLevel 10 · ']);
  });

  it('shows the audit lines with the actor or the deleted account, and the engine text of an unreadable date', async () => {
    await showStaff();
    await openTab('Audit');
    expect(panelLines()).toEqual([
      `${local} · ann · Role changed`,
      `${local} · Deleted / unknown account · Account created`,
      `${local} · Deleted / unknown account · Server stopped`,
      `${local} ·  · Notice sent`,
      `${new Date('not a date').toLocaleString()} · ann · Ticket closed`,
    ]);
  });

  it.each([
    ['Accounts', { users: [] }, ['No staff accounts']],
    ['Roles', { roles: [] }, []],
    ['Audit', { events: [] }, ['No events']],
    ['Audit', {}, ['No events']],
  ])('%s with the answer %j shows %j', async (tab, body, shown) => {
    const route = { Accounts: USERS, Roles: ROLES, Audit: AUDIT }[tab]!;
    backend.answer(route, { body });
    await showStaff();
    await openTab(tab);
    expect(panelLines()).toEqual(shown);
  });

  it('shows "Unavailable" under the table head until the first answer', async () => {
    backend.hangNext(USERS);
    await showStaff();
    expect([panel().querySelectorAll('th').length, panelLines()]).toEqual([4, ['Unavailable']]);
  });
});

describe('permissions and failures', () => {
  it.each([
    ['no profile', 'no profile' as const, 'Accounts', 'Error: Access denied'],
    ['no users.read', ['roles.manage', 'audit.read'], 'Accounts', 'Error: Access denied'],
    ['no roles.manage', ['users.read', 'audit.read'], 'Roles', 'Error: Access denied'],
    ['no audit.read', ['users.read', 'roles.manage'], 'Audit', 'Error: Access denied'],
  ])('with %s (%j), %s is refused without a request, on every poll', async (_, permissions, tab, alert) => {
    await showStaff(permissions);
    const before = requests();
    if (tab !== 'Accounts') await openTab(tab);
    await elapse(10_000);
    expect([alertText(), panelLines(), requests() - before]).toEqual([alert, ['Unavailable'], 0]);
  });

  it('users.read without roles.manage: Roles empties every list, Accounts loads again and clears the error', async () => {
    await showStaff(['users.read']);
    expect(rows().length).toBe(2);
    await openTab('Roles');
    expect([alertText(), backend.count(ROLES)]).toEqual(['Error: Access denied', 0]);
    fireEvent.click(screen.getByRole('button', { name: 'Accounts' }));
    expect([alertText(), rows()]).toEqual([null, []]);
    await elapse(0);
    expect([alertText(), rows().length, backend.count(USERS)]).toEqual([null, 2, 2]);
  });

  it.each([
    ['a failure status', () => backend.failNext(USERS, 403), 'Error: HTTP 403'],
    ['a network failure', () => backend.answerNext(USERS, 'network'), 'TypeError: Failed to fetch'],
    ['an unreadable answer', () => backend.badJsonNext(USERS), /^SyntaxError: /],
    ['a list of the wrong type', () => backend.answerNext(USERS, { body: { users: 'x' } }), 'Error: The staff accounts are not a list.'],
  ])('%s leaves all lists unavailable until a load succeeds', async (_, fail, alert) => {
    await showStaff();
    await openTab('Audit');
    await openTab('Accounts');
    fail();
    await elapse(10_000);
    expect(alertText()).toMatch(alert);
    expect(panelLines()).toEqual(['Unavailable']);
    fireEvent.click(screen.getByRole('button', { name: 'Audit' }));
    expect([alertText(), panelLines()]).toEqual([null, ['Unavailable']]);
    await elapse(0);
    expect(panelLines().length).toBe(events.length);
  });
});

describe('the poll', () => {
  it('reads the current tab every 10 s with the token, and afresh on a tab, token or profile change', async () => {
    const { rerender } = await showStaff();
    await elapse(10_000);
    expect(backend.count(USERS)).toBe(2);
    await openTab('Roles');
    expect(backend.count(ROLES)).toBe(1);
    rerender(<Staff />, { token: 'tok-2', permissions: EVERY });
    await elapse(0);
    expect(backend.last(ROLES)?.headers.Authorization).toBe('Bearer tok-2');
    rerender(<Staff />, { token: 'tok-2', permissions: ['roles.manage'] });
    await elapse(0);
    expect([backend.count(ROLES), backend.count(USERS)]).toEqual([3, 2]);
  });

  it('drops an answer that comes after the tab changed', async () => {
    const held = backend.hold(USERS);
    await showStaff();
    await openTab('Roles');
    held.release({ status: 500 });
    await elapse(0);
    expect([alertText(), panelLines().length]).toEqual([null, 2]);
  });

  it('stops when the view goes', async () => {
    let unmount = () => {};
    await expectNoTimerLeft(
      async () => ({ unmount } = await showStaff()),
      async () => {
        unmount();
        await elapse(0);
      },
    );
  });
});

import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { fireEvent, screen } from '@testing-library/preact';
import { describe, expect, it } from 'vitest';
import { projectVersion } from '../../projectVersion';
import { ALL_PERMISSIONS } from '../../test/consoleBackend';
import { showConsole, useFakeConsole, wait } from '../../test/consoleDriver';
import type { FakeBackend } from '../../test/fakeBackend';
import { elementsDrawn } from '../../test/renders';

let backend: FakeBackend;
useFakeConsole((fresh) => (backend = fresh));

async function signedIn({ permissions = ALL_PERMISSIONS, username = 'admin', roles = ['admin'] } = {}) {
  backend.answer('/auth/permissions', { status: 200, body: { permissions } });
  backend.answer('/auth/me', { status: 200, body: { username, roles } });
  const ui = showConsole();
  await ui.signIn();
  return ui;
}

const ALL_ENTRIES = ['Dashboard', 'Analytics', 'Servers', 'Releases', 'Logs', 'Boards', 'Chat', 'Ticket', 'Recruitments', 'Reports', 'Players', 'Users', 'Settings'];

describe('sidebar', () => {
  it.each([
    ['with', ALL_PERMISSIONS, ALL_ENTRIES],
    ['without', ALL_PERMISSIONS.filter((name) => name !== 'releases.manage'), ALL_ENTRIES.filter((name) => name !== 'Releases')],
  ])('lists the entries in order %s releases.manage', async (_, permissions, entries) => {
    const ui = await signedIn({ permissions });
    expect(ui.entries()).toEqual(entries);
    expect(ui.current()).toBe('Dashboard');
  });

  it.each([
    ['tickets 0, reports 3', { status: 200, body: { tickets: 0, reports: 3, registered: 9 } }, null, '3'],
    ['tickets 150, reports 0', { status: 200, body: { tickets: 150, reports: 0 } }, '150', null],
    ['no record (overview refused)', { status: 403, body: {} }, null, null],
  ] as const)('shows the count badges for %s', async (_, overview, tickets, reports) => {
    backend.answer('/staff/overview', overview);
    const ui = await signedIn();
    expect([ui.badge('Ticket'), ui.badge('Reports')]).toEqual([tickets, reports]);
  });

  it('drops the badges when the backend goes down', async () => {
    const ui = await signedIn();
    expect([ui.badge('Ticket'), ui.badge('Reports')]).toEqual(['2', '3']);
    backend.down();
    await wait(5_000);
    expect([ui.badge('Ticket'), ui.badge('Reports')]).toEqual([null, null]);
  });

  it.each([
    ['admin', ['admin', 'support'], 'A', 'ADMIN, SUPPORT'],
    ['émile', ['moderator'], 'É', 'MODERATOR'],
    ['', [], '—', ''],
  ])('shows the account %j with its avatar letter and roles', async (username, roles, letter, roleLine) => {
    await signedIn({ username, roles });
    const account = document.querySelector('.account')!;
    expect(account.querySelector('.avatar')?.textContent).toBe(letter);
    expect(account.querySelector('small')?.textContent).toBe(roleLine);
  });

  it('shows the version line', async () => {
    const ui = await signedIn();
    expect(ui.text()).toContain(`TESSARON v${projectVersion()}`);
  });
});

describe('navigation', () => {
  it.each([
    ['Dashboard', 'Overview of your network and infrastructure.'],
    ['Logs', 'Monitor system events and administrative activity.'],
    ['Ticket', 'Manage player support requests.'],
    ['Users', 'Manage staff accounts, roles and permissions.'],
  ])('heads the %s page with its name and description', async (name, description) => {
    const ui = await signedIn();
    ui.open(name);
    expect([ui.title(), ui.description(), ui.current()]).toEqual([name, description, name]);
    expect(document.querySelector('.breadcrumb strong')?.textContent).toBe(name);
  });

  it('heads the News page with an empty description and marks no sidebar entry', async () => {
    const ui = await signedIn();
    ui.press('News');
    expect([ui.title(), ui.description(), ui.current()]).toEqual(['News', '', null]);
  });

  it('shows the chat page without heading, Refresh or filter box', async () => {
    const ui = await signedIn();
    ui.press('Open chat');
    expect(document.querySelector('.chat-page')).not.toBeNull();
    expect([ui.title(), ui.hasButton('Refresh'), ui.filter()]).toEqual([null, false, null]);
  });

  it.each([
    ['the chat button, then Players in the sidebar', '', ['Open chat', 'sidebar:Players']],
    ['the "News" button', 'Ann ', ['News']],
    ['the chat button, then "News"', 'Ann ', ['Open chat', 'News']],
    ['"Account settings"', 'Ann ', ['account', 'Account settings']],
    ['the arrow to Logs', 'Ann ', ['Open Logs']],
    ['a sidebar entry', '', ['sidebar:Analytics']],
  ])('after typing a filter, %s leaves it %j', async (_, filter, steps) => {
    const ui = await signedIn();
    ui.typeFilter('Ann ');
    for (const step of steps) {
      if (step.startsWith('sidebar:')) ui.open(step.slice('sidebar:'.length));
      else if (step === 'account') ui.toggleAccountMenu();
      else ui.press(step);
    }
    expect(ui.filter()).toBe(filter);
  });

  it('opens Logs from the arrow of "Recent activity"', async () => {
    const ui = await signedIn();
    ui.press('Open Logs');
    expect(ui.current()).toBe('Logs');
  });

  it('keeps the account menu open across switches made elsewhere, and closes it on its entries', async () => {
    const ui = await signedIn();
    ui.toggleAccountMenu();
    ui.open('Servers');
    ui.press('News');
    expect(ui.hasButton('Account settings')).toBe(true);
    ui.press('Account settings');
    expect([ui.current(), ui.hasButton('Account settings')]).toEqual(['Settings', false]);
    ui.toggleAccountMenu();
    ui.toggleAccountMenu();
    expect(ui.hasButton('Sign out')).toBe(false);
  });

  it('starts a fresh frame on the Dashboard after signing out and in again', async () => {
    const ui = await signedIn();
    ui.open('Players');
    ui.typeFilter('steve');
    await ui.signOut();
    await ui.signIn();
    expect([ui.current(), ui.filter(), ui.footer()]).toEqual(['Dashboard', '', 'API connected']);
  });
});

describe('page lifecycle', () => {
  const directory = (search: string) => `/staff/players?search=${search}`;
  const directoryCalls = () => backend.calls().filter((call) => call.path.startsWith('/staff/players'));
  const searchBox = () => screen.getByRole('searchbox') as HTMLInputElement;

  it("stops a page's poll and request when another page opens, and starts it afresh on return", async () => {
    for (const search of ['', 'steve']) backend.answer(directory(search), { status: 200, body: { players: [] } });
    const ui = await signedIn();
    ui.open('Players');
    fireEvent.input(searchBox(), { target: { value: 'steve' } });
    await wait();
    backend.hold(directory('steve'));
    await wait(5_000);
    const held = directoryCalls().at(-1)!;

    ui.open('Ticket');
    ui.open('Logs');
    await wait();
    expect([held.path, held.signal?.aborted]).toEqual([directory('steve'), true]);
    // Each page gets a view of its own, not the one the previous page left.
    expect(ui.text()).toContain('Game logs');
    const before = directoryCalls().length;
    await wait(10_000);
    expect(directoryCalls()).toHaveLength(before);

    ui.open('Players');
    await wait();
    expect(directoryCalls().slice(before).map((call) => call.path)).toEqual([directory('')]);
    expect(searchBox().value).toBe('');
  });

  it('keeps the notices view across page changes: its poll runs on and its dialog stays open', async () => {
    const ui = await signedIn();
    ui.press(/^Notifications/);
    await wait();
    const notices = () => backend.count('/communication?notices=1');
    const before = notices();
    for (const name of ['Analytics', 'Players', 'Servers']) ui.open(name);
    ui.press('News');
    ui.press('Open chat');
    await wait();
    expect(notices()).toBe(before);
    expect((document.querySelector('dialog.com-dialog') as HTMLDialogElement).open).toBe(true);
    await wait(15_000);
    expect(notices()).toBe(before + 1);
  });
});

describe('toast', () => {
  it('is emptied by the timer of the first request, 3 500 ms after it', async () => {
    const ui = await signedIn();
    ui.press('Help & documentation');
    await wait(2_000);
    ui.press('Help & documentation');
    expect(document.querySelectorAll('.toast')).toHaveLength(1);
    expect(ui.toast()).toBe('Documentation is not available yet.');
    await wait(1_499);
    expect(ui.toast()).not.toBeNull();
    await wait(1);
    expect(ui.toast()).toBeNull();
  });
});

describe('connection state', () => {
  it('moves from "Checking API…" to connected to disconnected in the footer and Settings', async () => {
    const health = backend.hold('/health');
    const ui = await signedIn();
    const dot = () => (document.querySelector('.offline-dot') as HTMLElement).style.background;
    expect([ui.footer(), dot()]).toEqual(['Checking API…', '']);
    health.release();
    await wait();
    expect(ui.footer()).toBe('API connected');
    expect(dot()).not.toBe('');
    backend.down();
    await wait(5_000);
    ui.open('Settings');
    expect([ui.footer(), dot(), ui.setting('Backend connection')]).toEqual(['API disconnected', '', 'API disconnected']);
  });

  it('lists the application information on the Settings page', async () => {
    const ui = await signedIn();
    ui.open('Settings');
    const rows = [...document.querySelectorAll('.setting-row')].map((row) => [...row.children].map((cell) => cell.textContent));
    expect(rows).toEqual([
      ['Application', 'TESSARON'],
      ['Version', projectVersion()],
      ['Workspace', 'VELMORA'],
      ['Backend connection', 'API connected'],
      ['Environment', 'Development'],
    ]);
  });
});

describe('page-wide style', () => {
  it('sets focus outlines 3 px off a focused control, also where :focus-visible is unknown', async () => {
    await signedIn();
    const style = document.createElement('style');
    style.textContent = readFileSync(resolve(import.meta.dirname, '../core.css'), 'utf8');
    document.head.append(style);
    // An engine without :focus-visible drops every rule that names it.
    const rules = style.sheet!.cssRules;
    for (let index = rules.length - 1; index >= 0; index -= 1) {
      if ((rules[index] as CSSStyleRule).selectorText?.includes(':focus-visible')) style.sheet!.deleteRule(index);
    }
    try {
      for (const selector of ['.nav-item', 'input[placeholder="Filter visible data..."]']) {
        const control = document.querySelector<HTMLElement>(selector)!;
        control.focus();
        expect(getComputedStyle(control).outlineOffset).toBe('3px');
      }
    } finally {
      style.remove();
    }
  });
});

describe('idle frame', () => {
  it('draws nothing through a minute of polls whose answers are the same as before', async () => {
    const ui = await signedIn();
    await wait(30_000);
    // The dashboard's, the game server's, the notices' and the session's polls all come round in a minute.
    expect(await elementsDrawn(() => wait(60_000))).toEqual({});
    expect(ui.tile('Open tickets')).toBe('2 Live open cases');
  });

  it.each([
    ['the ticket count', '/staff/overview', { tickets: 5, reports: 3, registered: 150 }, ['aside', 'section'], ['header', 'footer']],
    ['the players online', '/staff/game/server', { state: 'online', onlinePlayers: 8, maxPlayers: 20, minecraftVersion: '1.21.4' }, ['section'], ['aside', 'header', 'footer']],
  ])('redraws only the parts showing %s when it changes', async (_, path, body, redrawn, untouched) => {
    await signedIn();
    backend.answer(path, { status: 200, body });
    const drawn = await elementsDrawn(() => wait(10_000));
    for (const part of redrawn) expect(drawn[part], part).toBeGreaterThan(0);
    for (const part of untouched) expect(drawn[part], part).toBeUndefined();
  });

  it('rewrites only the texts that show a changed value', async () => {
    await signedIn();
    const rewritten: string[] = [];
    const observer = new MutationObserver((records) => {
      for (const { type, target } of records) rewritten.push(`${type} ${target.parentElement?.textContent}`);
    });
    observer.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
    backend.answer('/staff/game/server', { status: 200, body: { state: 'online', onlinePlayers: 8, maxPlayers: 20, minecraftVersion: '1.21.4' } });
    await wait(10_000);
    observer.disconnect();
    expect(rewritten.sort()).toEqual(['characterData 8', 'characterData Online · Minecraft 1.21.4 · 8/20 players']);
  });
});

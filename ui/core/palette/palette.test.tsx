import { fireEvent, screen } from '@testing-library/preact';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { ALL_PERMISSIONS } from '../../test/consoleBackend';
import { showConsole, useFakeConsole, wait } from '../../test/consoleDriver';
import { ok, type FakeBackend } from '../../test/fakeBackend';
import { expectNoTimerLeft } from '../../test/time';
import { aidFor } from './KeyboardAids';
import { SEARCH_DELAY_MS } from './usePlayerSearch';

let backend: FakeBackend;
useFakeConsole((fresh) => (backend = fresh));
// The dialogs' chunk, in the page before fake time starts.
beforeAll(() => import('./dialogs'));

const SEARCHING = [...ALL_PERMISSIONS, 'players.read'];
const DIRECTORY = {
  servers: [
    { id: 'lobby-1', name: 'Lobby One', kind: 'lobby', host: '10.0.0.2', port: 25565, state: 'online' },
    { id: 'survival-eu', name: 'Survival Europe', kind: 'survival', host: '10.0.0.3', port: 25566, state: 'online' },
  ],
  canManage: true,
};
const playersFound = (...names: string[]) => ({
  status: 200,
  body: { players: names.map((name) => ({ id: `id-${name}`, name })), canCreate: false, canRevoke: false, canNote: false },
});

async function signedIn(permissions = SEARCHING) {
  backend.answer('/auth/permissions', ok({ permissions }));
  const ui = showConsole();
  await ui.signIn();
  return ui;
}

const press = (key: string, init: KeyboardEventInit = {}) => fireEvent.keyDown(document.activeElement ?? document.body, { key, ...init });
const field = () => screen.getByRole('combobox') as HTMLInputElement;
const dialogName = () => {
  const dialog = document.querySelector('dialog[open]');
  return dialog ? document.getElementById(dialog.getAttribute('aria-labelledby')!)?.textContent : undefined;
};
async function openPalette() {
  press('k', { ctrlKey: true });
  await wait();
}
async function type(text: string, ms = 0) {
  fireEvent.input(field(), { target: { value: text } });
  await wait(ms);
}
/** The listed choices as "label kind". */
const listed = () => screen.queryAllByRole('option').map((option) => [...option.children].map((part) => part.textContent).join(' '));
const highlighted = () => document.getElementById(field().getAttribute('aria-activedescendant') ?? '')?.firstElementChild?.textContent;
const searches = () => backend.calls('/staff/players?search=');
const status = () => document.querySelector('dialog .palette-status')?.textContent;

describe('the keys that open the aids', () => {
  const target = (html: string) => {
    document.body.innerHTML = html;
    return document.body.firstElementChild!;
  };
  const aid = (html: string, init: KeyboardEventInit) => {
    const event = new KeyboardEvent('keydown', { bubbles: true, ...init });
    target(html).dispatchEvent(event);
    return aidFor(event);
  };

  it.each([
    ['Ctrl+K on a button', '<button>b</button>', { key: 'k', ctrlKey: true }, 'palette'],
    ['Ctrl+K in a text field', '<input type="text">', { key: 'k', ctrlKey: true }, 'palette'],
    ['Ctrl+K with Caps Lock', '<button>b</button>', { key: 'K', ctrlKey: true }, 'palette'],
    ['Ctrl+Shift+K', '<button>b</button>', { key: 'K', ctrlKey: true, shiftKey: true }, undefined],
    ['Ctrl+Alt+K', '<button>b</button>', { key: 'k', ctrlKey: true, altKey: true }, undefined],
    ['K alone', '<button>b</button>', { key: 'k' }, undefined],
    ['⌘K off macOS', '<button>b</button>', { key: 'k', metaKey: true }, undefined],
    ['? on a button', '<button>b</button>', { key: '?', shiftKey: true }, 'shortcuts'],
    ['? on a check box', '<input type="checkbox">', { key: '?' }, 'shortcuts'],
    ['? in a text field', '<input type="text">', { key: '?' }, undefined],
    ['? in a field of no type', '<input>', { key: '?' }, undefined],
    ['? in a text area', '<textarea></textarea>', { key: '?' }, undefined],
    ['? in editable content', '<div contenteditable="true"><b>x</b></div>', { key: '?' }, undefined],
    ['Ctrl+? on a button', '<button>b</button>', { key: '?', ctrlKey: true }, undefined],
  ] as const)('%s asks for %s', (_, html, init, expected) => {
    expect(aid(html, init)).toBe(expected);
  });

  it.each([
    [{ key: 'k', metaKey: true }, 'palette'],
    [{ key: 'k', ctrlKey: true }, undefined],
  ] as const)('on macOS %j asks for %s', (init, expected) => {
    vi.spyOn(navigator, 'platform', 'get').mockReturnValue('MacIntel');
    expect(aid('<button>b</button>', init)).toBe(expected);
    vi.restoreAllMocks();
  });

  it('ignores a key press something else has handled', () => {
    const event = new KeyboardEvent('keydown', { key: 'k', ctrlKey: true, cancelable: true });
    event.preventDefault();
    expect(aidFor(event)).toBeUndefined();
  });
});

describe('the command palette', () => {
  it('opens on Ctrl+K as a modal dialog with the focus in its combobox, and Escape gives the focus back', async () => {
    const ui = await signedIn();
    const refresh = screen.getByRole('button', { name: 'Refresh' });
    refresh.focus();
    await openPalette();
    expect(dialogName()).toBe('Command palette');
    expect(document.activeElement).toBe(field());
    expect(field().getAttribute('aria-controls')).toBe(screen.getByRole('listbox').id);
    press('Escape');
    await wait();
    expect(dialogName()).toBeUndefined();
    expect(document.activeElement).toBe(refresh);
    expect(ui.current()).toBe('Dashboard');
  });

  it.each([
    ['with', ALL_PERMISSIONS, ['Releases Page']],
    ['without', ALL_PERMISSIONS.filter((name) => name !== 'releases.manage'), []],
  ])('offers the sidebar pages the staff member sees: %s releases.manage', async (_, permissions, found) => {
    await signedIn(permissions);
    await openPalette();
    await type('releases');
    expect(listed()).toEqual(found);
  });

  it('offers the pages and actions before anything is typed, and says when nothing matches', async () => {
    await signedIn();
    await openPalette();
    expect(listed()).toEqual([
      ...['Dashboard', 'Analytics', 'Servers', 'Releases', 'Logs', 'Boards', 'Chat', 'Ticket', 'Recruitments', 'Reports', 'Players', 'Users', 'Settings'].map(
        (name) => `${name} Page`,
      ),
      'Refresh Action',
      'Sign out Action',
      'Open chat Action',
    ]);
    backend.answer('/staff/players?search=zzz', playersFound());
    await type('zzz');
    expect([listed(), status()]).toEqual([[], 'Searching players…']);
    await wait(SEARCH_DELAY_MS);
    expect([listed(), status()]).toEqual([[], 'No matches']);
    expect(field().getAttribute('aria-expanded')).toBe('false');
  });

  it.each([
    ['nothing', [], 'Chat'],
    ['Down', ['ArrowDown'], 'Open chat'],
    ['Down twice, round past the end', ['ArrowDown', 'ArrowDown'], 'Chat'],
    ['Up, round past the start', ['ArrowUp'], 'Open chat'],
    ['Up then Down', ['ArrowUp', 'ArrowDown'], 'Chat'],
  ])('moves the highlight with the arrow keys: %s', async (_, keys, expected) => {
    await signedIn();
    await openPalette();
    await type('chat');
    expect(listed()).toEqual(['Chat Page', 'Open chat Action']);
    for (const key of keys) press(key);
    await wait();
    expect(highlighted()).toBe(expected);
    const option = document.getElementById(field().getAttribute('aria-activedescendant')!)!;
    expect([option.getAttribute('role'), option.getAttribute('aria-selected')]).toEqual(['option', 'true']);
  });

  it('opens the chosen page with Enter, clears the filter and puts the focus on its heading', async () => {
    const ui = await signedIn();
    ui.typeFilter('steve');
    await openPalette();
    await type('logs');
    press('Enter');
    await wait();
    expect([dialogName(), ui.current(), ui.filter()]).toEqual([undefined, 'Logs', '']);
    expect(document.activeElement).toBe(screen.getByRole('heading', { level: 1 }));
  });

  it.each([
    ['Open chat', (ui: ReturnType<typeof showConsole>) => ui.current(), 'Chat'],
    ['Sign out', (ui: ReturnType<typeof showConsole>) => ui.signedIn(), false],
  ] as const)('carries out the action %s', async (label, seen, expected) => {
    const ui = await signedIn();
    await openPalette();
    await type(label);
    press('Enter');
    await wait();
    expect(seen(ui)).toBe(expected);
  });

  it('reads the live status again on Refresh and gives the focus back', async () => {
    await signedIn();
    const before = backend.count('/staff/overview');
    const heading = screen.getByRole('heading', { level: 1 });
    heading.focus();
    await openPalette();
    await type('refresh');
    fireEvent.click(screen.getByRole('option'));
    await wait();
    expect(backend.count('/staff/overview')).toBe(before + 1);
    expect(document.activeElement).toBe(heading);
  });

  it('finds the game servers only once the Servers page has read its directory, and opens the one chosen', async () => {
    backend.answer('/staff/game/servers$', ok(DIRECTORY));
    backend.answer('/staff/game/servers/survival-eu', ok(DIRECTORY.servers[1]));
    const ui = await signedIn();
    await openPalette();
    await type('survival');
    expect(listed()).toEqual([]);
    press('Escape');
    ui.open('Servers');
    await wait();
    ui.open('Dashboard');
    await wait();
    const reads = backend.count('/staff/game/servers$');
    await openPalette();
    await type('eur');
    expect(listed()).toEqual(['Survival Europe Server']);
    press('Enter');
    await wait();
    expect(ui.current()).toBe('Servers');
    expect(screen.getByRole('heading', { level: 2, name: 'Survival Europe' })).toBeDefined();
    expect(backend.count('/staff/game/servers$')).toBe(reads);
    expect(backend.last('/staff/game/servers/')?.path).toBe('/staff/game/servers/survival-eu');
  });

  it('jumps from one server page to another', async () => {
    backend.answer('/staff/game/servers$', ok(DIRECTORY));
    for (const server of DIRECTORY.servers) backend.answer(`/staff/game/servers/${server.id}`, ok(server));
    const ui = await signedIn();
    ui.open('Servers');
    await wait();
    for (const [text, name] of [
      ['lobby', 'Lobby One'],
      ['survival', 'Survival Europe'],
    ]) {
      await openPalette();
      await type(text);
      press('Enter');
      await wait();
      expect(screen.getByRole('heading', { level: 2, name })).toBeDefined();
    }
  });

  it('finds players through the directory and opens the chosen account in Players', async () => {
    backend.answer('/staff/players?search=ste', playersFound('Steve', 'Stella'));
    backend.answer('/staff/players?search=Steve', playersFound('Steve'));
    backend.answer('/staff/players/id-Steve', ok({ records: [], language: 'en' }));
    const ui = await signedIn();
    await openPalette();
    await type('ste', SEARCH_DELAY_MS);
    expect(listed()).toEqual(['Steve Player', 'Stella Player']);
    press('Enter');
    await wait();
    expect([ui.current(), ui.filter()]).toEqual(['Players', 'Steve']);
    expect(backend.count('/staff/players/id-Steve')).toBeGreaterThan(0);
  });

  it('does not search players without players.read', async () => {
    await signedIn(ALL_PERMISSIONS);
    await openPalette();
    await type('ste', SEARCH_DELAY_MS);
    expect([searches().length, listed()]).toEqual([0, []]);
  });
});

describe("the palette's player search", () => {
  it('asks once typing has paused for the delay', async () => {
    await signedIn();
    await openPalette();
    for (const text of ['s', 'st', 'ste']) await type(text, SEARCH_DELAY_MS - 50);
    expect(searches()).toEqual([]);
    await wait(50);
    expect(searches().map(({ path }) => path)).toEqual(['/staff/players?search=ste']);
  });

  it('has one search in flight at most: a newer text aborts the running one before its own starts', async () => {
    const first = backend.hold('/staff/players?search=a');
    await signedIn();
    await openPalette();
    await type('a', SEARCH_DELAY_MS);
    expect(searches().map(({ signal }) => signal?.aborted)).toEqual([false]);
    await type('al');
    expect(searches().map(({ signal }) => signal?.aborted)).toEqual([true]);
    await wait(SEARCH_DELAY_MS);
    expect(searches().map(({ path, signal }) => [path, signal?.aborted])).toEqual([
      ['/staff/players?search=a', true],
      ['/staff/players?search=al', false],
    ]);
    first.release(playersFound('Aaron'));
  });

  it('never shows the answer of an older text, even one that comes after the newer text was typed', async () => {
    backend.answerNext('/staff/players?search=a', { ...playersFound('Aaron'), lateBy: SEARCH_DELAY_MS * 3 });
    backend.answer('/staff/players?search=al', { ...playersFound('Alex'), lateBy: SEARCH_DELAY_MS * 4 });
    await signedIn();
    await openPalette();
    await type('a', SEARCH_DELAY_MS + 10);
    await type('al');
    const seen = new Set<string>();
    for (let step = 0; step < 12; step += 1) {
      await wait(SEARCH_DELAY_MS / 2);
      listed().forEach((entry) => seen.add(entry));
    }
    expect([...seen].filter((entry) => entry.endsWith('Player'))).toEqual(['Alex Player']);
  });

  it('says so when the search fails, and leaves no timer or request behind when the palette closes', async () => {
    backend.failNext('/staff/players?search=x', 500);
    await signedIn();
    await openPalette();
    await type('x', SEARCH_DELAY_MS);
    expect([listed(), status()]).toEqual([[], 'Players could not be searched.']);
    await expectNoTimerLeft(
      () => type('xy'),
      async () => {
        press('Escape');
        await wait();
      },
    );
    expect(searches().length).toBe(1);
  });
});

describe('the keyboard shortcuts sheet', () => {
  it('opens on "?" outside text fields and lists the console\'s keys, Escape and the console\'s own among them', async () => {
    await signedIn();
    const refresh = screen.getByRole('button', { name: 'Refresh' });
    refresh.focus();
    press('?');
    await wait();
    expect(dialogName()).toBe('Keyboard shortcuts');
    const keys = screen.getAllByRole('rowheader').map((cell) => cell.textContent);
    expect(keys).toEqual(expect.arrayContaining(['Ctrl+K', '?', 'Ctrl+F', 'UpDown', 'Escape']));
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    await wait();
    expect([dialogName(), document.activeElement]).toEqual([undefined, refresh]);
  });

  it('does not open on "?" typed into the filter', async () => {
    await signedIn();
    screen.getByPlaceholderText('Filter visible data...').focus();
    press('?');
    await wait();
    expect(dialogName()).toBeUndefined();
  });

  it.each([
    ['the sheet', '?', {}, 'k', { ctrlKey: true }, 'Keyboard shortcuts'],
    ['the palette', 'k', { ctrlKey: true }, 'k', { ctrlKey: true }, 'Command palette'],
  ])('neither opens over another dialog: %s stays alone', async (_, firstKey, firstInit, secondKey, secondInit, name) => {
    await signedIn();
    press(firstKey, firstInit);
    await wait();
    press(secondKey, secondInit);
    await wait();
    expect([document.querySelectorAll('dialog[open]').length, dialogName()]).toEqual([1, name]);
  });
});

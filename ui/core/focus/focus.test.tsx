// Where the focus is after each transition of the console: never on the page itself.
import { fireEvent, screen, within } from '@testing-library/preact';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { player, playersBackend, type PlayersBackend } from '../../test/playersBackend';
import { showConsole, useFakeConsole, wait } from '../../test/consoleDriver';
import type { FakeBackend } from '../../test/fakeBackend';
import { showPlayers, type PlayersPage } from '../../test/playersDriver';
import { useFakeTime } from '../../test/time';

type Console = ReturnType<typeof showConsole>;

const focused = () => document.activeElement;
const heading = (level: number, name: string) => screen.getByRole('heading', { level, name });
const button = (name: string | RegExp) => screen.getByRole('button', { name });
const loginField = () => screen.getByLabelText('Username or email');
const accountButton = () => document.querySelector<HTMLElement>('.account')!;
/** Presses a button the way a keyboard user does: it holds the focus when pressed. */
const pressFocused = (element: HTMLElement) => {
  element.focus();
  fireEvent.click(element);
};

describe('focus in the frame', () => {
  let backend: FakeBackend;
  useFakeConsole((fresh) => (backend = fresh));

  const signedIn = async () => {
    const ui = showConsole();
    await ui.signIn();
    return ui;
  };

  it.each<[string, () => Promise<Console>, () => Element]>([
    ['the sign-in view opens', async () => showConsole(), loginField],
    [
      'a sign-in fails',
      async () => {
        backend.failNext('/auth/login', 401);
        const ui = showConsole();
        ui.typeLogin('admin');
        ui.typePassword('wrong');
        pressFocused(button('Sign in'));
        ui.submit();
        await wait();
        return ui;
      },
      () => screen.getByLabelText('Password'),
    ],
    [
      'a sign-in is under way',
      async () => {
        backend.hold('/auth/login');
        const ui = showConsole();
        ui.typeLogin('admin');
        ui.typePassword('secret');
        pressFocused(button('Sign in'));
        ui.submit();
        await wait();
        return ui;
      },
      () => screen.getByLabelText('Password'),
    ],
    ['a sign-in succeeds', signedIn, () => heading(1, 'Dashboard')],
    [
      'a sign-out ends',
      async () => {
        const ui = await signedIn();
        await ui.signOut();
        return ui;
      },
      loginField,
    ],
    [
      'a sidebar entry is pressed',
      async () => {
        const ui = await signedIn();
        pressFocused(within(screen.getByRole('navigation')).getByRole('button', { name: 'Players' }));
        return ui;
      },
      () => within(screen.getByRole('navigation')).getByRole('button', { name: 'Players' }),
    ],
    [
      'the skip link is followed',
      async () => {
        const ui = await signedIn();
        fireEvent.click(screen.getByRole('link', { name: 'Skip to content' }));
        return ui;
      },
      () => heading(1, 'Dashboard'),
    ],
    [
      'the account menu opens',
      async () => {
        const ui = await signedIn();
        pressFocused(accountButton());
        return ui;
      },
      () => button('Account settings'),
    ],
    [
      'Escape closes the account menu',
      async () => {
        const ui = await signedIn();
        pressFocused(accountButton());
        fireEvent.keyDown(focused()!, { key: 'Escape' });
        return ui;
      },
      accountButton,
    ],
    [
      '"Account settings" is pressed',
      async () => {
        const ui = await signedIn();
        pressFocused(accountButton());
        pressFocused(button('Account settings'));
        return ui;
      },
      accountButton,
    ],
  ])('when %s, the focus is where it belongs', async (_, transition, expected) => {
    await transition();
    expect(focused()).toBe(expected());
  });

  it('the skip link is the first Tab stop of the frame', async () => {
    await signedIn();
    const [first] = document.querySelectorAll('.application a[href], .application button, .application input');
    expect(first?.textContent).toBe('Skip to content');
  });

  it('the account menu follows its button in the document and closes when the focus leaves it', async () => {
    await signedIn();
    pressFocused(accountButton());
    expect(accountButton().compareDocumentPosition(button('Sign out')) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
    fireEvent.focusOut(button('Sign out'), { relatedTarget: button('Refresh') });
    expect(screen.queryByRole('button', { name: 'Sign out' })).toBeNull();
    expect(accountButton().getAttribute('aria-expanded')).toBe('false');
  });

  it('names the filter field, and the footer state and the toast are live regions that stay while empty', async () => {
    const ui = await signedIn();
    expect(screen.getByRole('textbox', { name: 'Filter visible data' })).toBe(screen.getByPlaceholderText('Filter visible data...'));
    const regions = () => screen.getAllByRole('status').map((region) => region.textContent);
    expect(regions()).toEqual(['API connected', '']);
    ui.press('Help & documentation');
    expect(regions()).toEqual(['API connected', 'Documentation is not available yet.']);
    await wait(3_500);
    expect(regions()).toEqual(['API connected', '']);
  });

  it('the sign-in view is the main landmark', () => {
    showConsole();
    expect(screen.getByRole('main').contains(loginField())).toBe(true);
  });
});

describe('focus in the players directory', () => {
  let backend: PlayersBackend;
  useFakeTime();
  beforeEach(() => {
    backend = playersBackend({ players: [player('p-1', { name: 'Ann' }), player('p-2', { name: 'Bo' }), player('p-3', { name: 'Cy' })] });
    for (const id of ['p-1', 'p-2', 'p-3']) backend.state.accounts[id] = { records: [] };
  });

  const rowButtons = () => [...document.querySelectorAll<HTMLElement>('.player-table tbody button')];
  const listed = async () => {
    const ui = showPlayers();
    await ui.settle();
    return ui;
  };
  const openBo = async () => {
    const ui = await listed();
    pressFocused(ui.button('Bo'));
    await ui.settle();
    return ui;
  };

  it.each<[string, () => Promise<PlayersPage>, () => Element]>([
    ['an account opens', openBo, () => heading(2, 'Bo')],
    [
      '"← Back to players" is pressed',
      async () => {
        const ui = await openBo();
        pressFocused(ui.button('← Back to players'));
        await ui.settle();
        return ui;
      },
      () => button('Bo'),
    ],
    [
      'the action dialog is cancelled',
      async () => {
        const ui = await openBo();
        pressFocused(ui.button('BAN'));
        ui.press('Cancel');
        return ui;
      },
      () => button('BAN'),
    ],
    [
      'the action dialog is confirmed while its opener is disabled',
      async () => {
        const ui = await openBo();
        const sending = backend.hold('POST /staff/players/p-2');
        pressFocused(ui.button('BAN'));
        ui.typeReason('Cheating');
        pressFocused(within(ui.dialog()!).getByRole('button', { name: 'Confirm' }));
        await ui.settle();
        sending.release();
        await ui.settle();
        return ui;
      },
      () => heading(2, 'Bo'),
    ],
  ])('when %s, the focus is where it belongs', async (_, transition, expected) => {
    await transition();
    expect(focused()).toBe(expected());
  });

  it('makes the table one Tab stop, moved by the arrow keys, Home and End, with Enter opening the row', async () => {
    const ui = await listed();
    const stops = () => rowButtons().filter((row) => row.tabIndex === 0).map((row) => row.textContent);
    expect(stops()).toEqual(['Ann']);
    rowButtons()[0].focus();
    for (const [key, name] of [
      ['ArrowDown', 'Bo'],
      ['ArrowDown', 'Cy'],
      ['ArrowDown', 'Cy'],
      ['Home', 'Ann'],
      ['ArrowUp', 'Ann'],
      ['End', 'Cy'],
      ['ArrowUp', 'Bo'],
    ]) {
      fireEvent.keyDown(focused()!, { key });
      expect([key, focused()?.textContent, stops()]).toEqual([key, name, [name]]);
    }
    fireEvent.click(focused()!); // what Enter does on a focused button
    await ui.settle();
    expect(focused()).toBe(heading(2, 'Bo'));
  });

  it('announces the result count politely', async () => {
    await listed();
    expect(screen.getByRole('status').textContent).toBe('3 results (max 200 per search)');
  });
});

describe('a control that disables itself', () => {
  it('hands the focus to its dialog\'s heading, not to the page', async () => {
    vi.useFakeTimers();
    const { default: Communication } = await import('../../modules/communication/Communication');
    const { fakeBackend } = await import('../../test/fakeBackend');
    const { renderModule } = await import('../../test/renderModule');
    const { elapse } = await import('../../test/time');
    fakeBackend(() => ({ body: { notices: [{ id: 1, text: 'n' }] } }));
    renderModule(<Communication />);
    await elapse(0);
    fireEvent.click(screen.getByRole('button', { name: /^Notifications/ }));
    await elapse(0);
    const markAll = screen.getByRole('button', { name: 'Mark all read', hidden: true });
    pressFocused(markAll);
    await elapse(0);
    expect((markAll as HTMLButtonElement).disabled).toBe(true);
    expect(focused()).toBe(document.getElementById('com-notices-title'));
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });
});

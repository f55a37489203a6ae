// Drives the whole console in tests the way a staff member would: sign in,
// press sidebar entries and buttons, read what the frame shows.
import { act, fireEvent, render, screen, within } from '@testing-library/preact';
import { afterEach, beforeAll, beforeEach, vi } from 'vitest';
import { FRAME_VIEWS, loadModule } from '../core/frame/moduleLoader';
import { SessionRoot } from '../core/session/SessionRoot';
import { consoleBackend } from './consoleBackend';
import type { FakeBackend } from './fakeBackend';
import { elapse as wait } from './time';

/**
 * Fetches the views the frame shows at once, with real time, so that a test
 * under fake timers finds them in the page instead of racing their loading.
 */
export async function loadFrameModules(): Promise<void> {
  await Promise.all(FRAME_VIEWS.map((name) => loadModule(name)));
}

/**
 * The set-up every console test file shares: the frame's views loaded once,
 * then fake timers and a fresh fake backend for each test, handed to `use`.
 */
export function useFakeConsole(use: (backend: FakeBackend) => void): void {
  beforeAll(loadFrameModules);
  beforeEach(() => {
    vi.useFakeTimers();
    use(consoleBackend());
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.useRealTimers();
  });
}

export { wait };

const field = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
const button = (name: string | RegExp) => screen.getByRole('button', { name });
const sidebarEntries = () => within(screen.getByRole('navigation')).getAllByRole('button');
const entry = (name: string) => {
  const found = sidebarEntries().find((item) => item.querySelector('span')?.textContent === name);
  if (!found) throw new Error(`No sidebar entry ${name}`);
  return found;
};

export function showConsole() {
  const view = render(<SessionRoot />);

  const ui = {
    wait,
    typeLogin: (text: string) => fireEvent.input(field('Username or email'), { target: { value: text } }),
    typePassword: (text: string) => fireEvent.input(field('Password'), { target: { value: text } }),
    login: () => field('Username or email').value,
    password: () => field('Password').value,
    /** Submits the sign-in form without waiting for the answers. */
    submit: () => fireEvent.submit(field('Password').form!),
    async signIn(login = 'admin', password = 'secret') {
      ui.typeLogin(login);
      ui.typePassword(password);
      ui.submit();
      await wait();
    },
    signedIn: () => screen.queryByRole('navigation') !== null,
    alert: () => screen.queryByRole('alert')?.textContent ?? null,
    press: (name: string | RegExp) => fireEvent.click(button(name)),
    hasButton: (name: string | RegExp) => screen.queryByRole('button', { name }) !== null,
    /** Presses a sidebar entry. */
    open: (name: string) => fireEvent.click(entry(name)),
    entries: () => sidebarEntries().map((item) => item.querySelector('span')?.textContent),
    current: () => document.querySelector('.nav-item.active span')?.textContent ?? null,
    badge: (name: string) => entry(name).querySelector('.count')?.textContent ?? null,
    toggleAccountMenu: () => fireEvent.click(document.querySelector('.account')!),
    title: () => screen.queryByRole('heading', { level: 1 })?.textContent ?? null,
    description: () => document.querySelector('.page-heading p')?.textContent ?? null,
    filter: () => (screen.queryByPlaceholderText('Filter visible data...') as HTMLInputElement | null)?.value ?? null,
    typeFilter: (text: string) =>
      fireEvent.input(screen.getByPlaceholderText('Filter visible data...'), { target: { value: text } }),
    footer: () => document.querySelector('footer')?.lastElementChild?.textContent ?? null,
    toast: () => document.querySelector('.toast')?.textContent ?? null,
    tile: (label: string) => {
      const tile = screen.getByText(label).closest('.metric')!;
      return `${tile.querySelector('strong')?.textContent} ${tile.querySelector('small')?.textContent}`;
    },
    setting: (label: string) => screen.getByText(label).nextElementSibling?.textContent ?? null,
    async signOut() {
      ui.toggleAccountMenu();
      ui.press('Sign out');
      await wait();
    },
    text: () => document.body.textContent ?? '',
    unmount: () => act(() => view.unmount()),
  };
  return ui;
}

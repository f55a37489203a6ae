import { screen, within } from '@testing-library/preact';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { consoleBackend } from '../../test/consoleBackend';
import { showConsole, wait } from '../../test/consoleDriver';
import type { FakeBackend } from '../../test/fakeBackend';

/** Each import of a mocked view waits for the next step; a rejected step is a failed fetch. */
const loads = vi.hoisted(() => {
  const steps = { Infrastructure: [] as Promise<void>[], Communication: [] as Promise<void>[] };
  const step = (name: keyof typeof steps) => {
    let settle!: { ok: () => void; fail: (message: string) => void };
    steps[name].push(
      new Promise<void>((resolve, reject) => {
        settle = { ok: resolve, fail: (message) => reject(new Error(message)) };
      }),
    );
    return settle;
  };
  return { steps, step };
});

vi.mock('../../modules/infrastructure/Infrastructure', async () => {
  await loads.steps.Infrastructure.shift();
  const { h } = await import('preact');
  return { default: ({ mode }: { mode: string }) => h('p', null, `infrastructure ${mode}`) };
});

vi.mock('../../modules/communication/Communication', async () => {
  await loads.steps.Communication.shift();
  const { h } = await import('preact');
  return { default: () => h('button', null, 'Notifications') };
});

let backend: FakeBackend;

beforeEach(() => {
  vi.useFakeTimers();
  backend = consoleBackend();
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

/** Lets the dynamic imports that are due settle, and the views they bring draw. */
async function loaded() {
  await vi.dynamicImportSettled();
  await wait();
}

const content = () => document.querySelector<HTMLElement>('.content')!;

// The loader keeps a view once it has loaded and forgets a failure, so the
// tests below leave the infrastructure view unloaded until the last one.
it('shows "Loading…" in the top bar and nothing in the Dashboard’s panel until each view is in', async () => {
  const noticesLoad = loads.step('Communication');
  const dashboardLoad = loads.step('Infrastructure');
  const ui = showConsole();
  await ui.signIn();
  const topBar = document.querySelector('.top-actions')!;
  expect(topBar.querySelector('.module-loading')?.textContent).toBe('Loading…');
  expect(content().querySelector('[role="status"], [role="alert"]')).toBeNull();

  noticesLoad.ok();
  await loaded();
  expect(topBar.querySelector('.module-loading')).toBeNull();
  expect(ui.hasButton('Notifications')).toBe(true);
  dashboardLoad.fail('Failed to fetch dynamically imported module');
  await loaded();
});

it('shows a failed load in the view’s place, keeps the frame usable and loads again on a later visit', async () => {
  const dashboardLoad = loads.step('Infrastructure');
  const ui = showConsole();
  await ui.signIn();
  dashboardLoad.fail('Failed to fetch dynamically imported module');
  await loaded();
  expect(content().querySelector('.module-failure')?.textContent).toMatch(/^Error: ./);
  expect(ui.tile('Online players')).toBe('7 Online');

  loads.step('Infrastructure').fail('Failed to fetch dynamically imported module');
  ui.open('Servers');
  await loaded();
  expect(screen.getByRole('alert').textContent).toMatch(/^Error: ./);
  ui.open('Analytics');
  expect(ui.title()).toBe('Analytics');
  backend.down();
  await wait(5_000);
  expect(ui.footer()).toBe('API disconnected');

  const logsLoad = loads.step('Infrastructure');
  ui.open('Logs');
  await loaded();
  const loading = within(content()).getByRole('status');
  expect([loading.textContent, loading.className]).toEqual(['Loading…', 'module-loading']);
  logsLoad.ok();
  await loaded();
  expect(ui.text()).toContain('infrastructure logs');
  expect(within(content()).queryByRole('status')).toBeNull();
});

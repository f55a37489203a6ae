// A view that throws while drawing, on a later poll or as it goes: the frame,
// the other views' polls and sign-out carry on.
import { screen } from '@testing-library/preact';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { showConsole, useFakeConsole, wait } from '../../test/consoleDriver';
import type { FakeBackend } from '../../test/fakeBackend';

/** What the stand-in views do; each test sets the fault it needs. */
const faults = vi.hoisted(() => ({
  /** Called on every drawing of the players page with the number of its ticks so far. */
  playersDraw: (_ticks: number) => {},
  /** Called as the players page goes. */
  playersLeave: () => {},
  noticesDraw: () => {},
}));

// The players page as a view that redraws every 5 s, the way a poll does.
vi.mock('../players/Players', async () => {
  const { h } = await import('preact');
  const { useEffect, useState } = await import('preact/hooks');
  return {
    Players() {
      const [ticks, setTicks] = useState(0);
      useEffect(() => {
        const timer = setInterval(() => setTicks((count) => count + 1), 5_000);
        return () => {
          clearInterval(timer);
          faults.playersLeave();
        };
      }, []);
      faults.playersDraw(ticks);
      return h('p', null, `players drawn ${ticks}`);
    },
  };
});

vi.mock('../../modules/communication/Communication', async () => {
  const { h } = await import('preact');
  return {
    default() {
      faults.noticesDraw();
      return h('button', { type: 'button' }, 'Notifications');
    },
  };
});

let backend: FakeBackend;
useFakeConsole((fresh) => (backend = fresh));

beforeEach(() => {
  faults.playersDraw = () => {};
  faults.playersLeave = () => {};
  faults.noticesDraw = () => {};
});

const fail = (message: string) => () => {
  throw new TypeError(message);
};
const failures = () => [...document.querySelectorAll('.module-failure')].map((line) => line.textContent);
const frames = () => document.querySelectorAll('.application').length;
const signInForms = () => document.querySelectorAll('form').length;

describe('a page view that throws', () => {
  it.each<[string, (ticks: number) => void]>([
    ['on its first drawing', fail('player.staffRole.toUpperCase is not a function')],
    [
      'on a later poll',
      (ticks) => {
        if (ticks > 0) fail('player.staffRole.toUpperCase is not a function')();
      },
    ],
  ])('%s shows its failure in its place; the frame and the other polls go on', async (_, draw) => {
    faults.playersDraw = draw;
    const ui = showConsole();
    await ui.signIn();
    ui.open('Players');
    await wait(5_000);

    expect(failures()).toEqual(['TypeError: player.staffRole.toUpperCase is not a function']);
    expect(ui.title()).toBe('Players');
    const polls = [backend.count('/health'), backend.count('/staff/game/server')];
    await wait(10_000);
    expect(backend.count('/health')).toBe(polls[0] + 2);
    expect(backend.count('/staff/game/server')).toBe(polls[1] + 1);

    ui.open('Dashboard');
    await wait();
    expect(failures()).toEqual([]);
    expect(ui.tile('Open tickets')).toBe('2 Live open cases');
  });

  it('is drawn afresh by Refresh, and by coming back to its page', async () => {
    let broken = true;
    faults.playersDraw = () => {
      if (broken) fail('broken')();
    };
    const ui = showConsole();
    await ui.signIn();
    ui.open('Players');
    await wait();
    ui.press('Refresh');
    await wait();
    expect(failures()).toEqual(['TypeError: broken']);

    broken = false;
    ui.press('Refresh');
    await wait();
    expect([failures(), ui.text().includes('players drawn 0')]).toEqual([[], true]);

    broken = true;
    ui.open('Dashboard');
    ui.open('Players');
    await wait();
    broken = false;
    ui.open('Dashboard');
    ui.open('Players');
    await wait();
    expect(failures()).toEqual([]);
  });
});

describe('sign-out after a view failed', () => {
  it.each<[string, Partial<typeof faults>]>([
    ['a page view failed while drawing', { playersDraw: fail('drawing') }],
    ['a page view fails as it goes', { playersLeave: fail('leaving') }],
    ['the notices view failed', { noticesDraw: fail('notices') }],
  ])('shows the sign-in view alone when %s, and one frame at the next sign-in', async (_, fault) => {
    Object.assign(faults, fault);
    const ui = showConsole();
    await ui.signIn();
    ui.open('Players');
    await wait(5_000);

    await ui.signOut();
    expect([frames(), signInForms(), ui.signedIn()]).toEqual([0, 1, false]);
    expect(screen.getByRole('button', { name: 'Sign in' })).toBeTruthy();

    await ui.signIn();
    expect([frames(), signInForms(), ui.title()]).toEqual([1, 0, 'Dashboard']);
  });

  it('shows the failure of the notices view in the top bar while the page goes on', async () => {
    faults.noticesDraw = fail('notices');
    const ui = showConsole();
    await ui.signIn();
    expect(document.querySelector('.top-actions .module-failure')?.textContent).toBe('TypeError: notices');
    ui.open('Players');
    await wait();
    expect(ui.text()).toContain('players drawn 0');
  });
});

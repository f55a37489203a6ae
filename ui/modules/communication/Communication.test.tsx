import { act, fireEvent, screen } from '@testing-library/preact';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeBackend, type FakeBackend, type Reply } from '../../test/fakeBackend';
import { renderModule } from '../../test/renderModule';
import { elapse, useFakeTime } from '../../test/time';
import Communication from './Communication';

const LOAD = 'GET /communication?notices=1';
const MARK = 'POST /communication';

const notices = (...list: { text: string; read?: boolean }[]) => ({ body: { notices: list.map((n, i) => ({ id: i + 1, ...n })) } });
const unread = (count: number) => notices(...Array.from({ length: count }, (_, i) => ({ text: `n${i}` })));

// ---- the view, driven like a user -------------------------------------------

async function showNotices(token = 'tok-1') {
  const { rerender, unmount } = renderModule(<Communication />, { token });
  await elapse(0);
  const dialog = () => document.querySelector('dialog.com-dialog') as HTMLDialogElement;
  return {
    dialog,
    isOpen: () => dialog()?.open === true,
    open: async () => {
      fireEvent.click(screen.getByRole('button', { name: /^Notifications/ }));
      await elapse(0);
    },
    closeWith: async (way: 'button' | 'Escape') => {
      if (way === 'button') fireEvent.click(screen.getByRole('button', { name: 'Close', hidden: true }));
      else fireEvent.keyDown(dialog(), { key: 'Escape' });
      await elapse(0);
    },
    markAllRead: async () => {
      fireEvent.click(markButton());
      await elapse(0);
    },
    markButton,
    badge: () => document.querySelector('.com-bell .com-badge')?.textContent ?? null,
    messages: () => [...document.querySelectorAll('.com-message')].map((p) => p.textContent),
    alert: () => dialog().querySelector('[role="alert"]')?.textContent ?? null,
    listText: () => dialog().querySelector('.com-list')!.textContent,
    signIn: async (t: string) => {
      rerender(<Communication />, { token: t });
      await elapse(0);
    },
    /** Unmounts the view and lets the aborted requests settle, without moving the clock. */
    leave: async () => {
      act(() => unmount());
      await act(async () => {});
    },
  };
}

const markButton = () => screen.getByRole('button', { name: 'Mark all read', hidden: true }) as HTMLButtonElement;

let backend: FakeBackend;
useFakeTime();
beforeEach(() => {
  backend = fakeBackend();
});

describe('the bell', () => {
  it.each([
    [0, 'Notifications'],
    [1, 'Notifications, 1 unread'],
    [12, 'Notifications, 12 unread'],
  ])('with %i unread is named "%s"', async (count, name) => {
    backend.answer(LOAD, unread(count));
    await showNotices();
    expect(document.querySelector('.com-bell')?.getAttribute('aria-label')).toBe(name);
    expect(screen.getByRole('button', { name })).toBe(document.querySelector('.com-bell'));
  });
});

/** The replies for a route, in turn; the last one repeats. */
function on(route: string, ...queue: Reply[]) {
  backend.answerNext(route, ...queue.slice(0, -1));
  backend.answer(route, queue.at(-1)!);
}

// ---- the poll ---------------------------------------------------------------

describe('notices poll', () => {
  it('loads at once with the bearer token, then every 15 000 ms', async () => {
    on(LOAD, notices());
    await showNotices();
    expect(backend.count(LOAD)).toBe(1);
    expect(backend.last(LOAD)!.headers).toEqual({ Authorization: 'Bearer tok-1' });
    await elapse(14_999);
    expect(backend.count(LOAD)).toBe(1);
    await elapse(1);
    expect(backend.count(LOAD)).toBe(2);
    await elapse(15_000);
    expect(backend.count(LOAD)).toBe(3);
  });

  it.each(['button', 'Escape'] as const)('restarts with a load when the dialog opens and when it closes (%s)', async (way) => {
    on(LOAD, notices());
    const ui = await showNotices();
    await elapse(10_000);
    await ui.open();
    expect(ui.isOpen()).toBe(true);
    expect(backend.count(LOAD)).toBe(2);
    await elapse(14_999);
    expect(backend.count(LOAD)).toBe(2);
    await elapse(1);
    expect(backend.count(LOAD)).toBe(3);

    await elapse(5_000);
    await ui.closeWith(way);
    expect(ui.isOpen()).toBe(false);
    expect(backend.count(LOAD)).toBe(4);
    await elapse(14_999);
    expect(backend.count(LOAD)).toBe(4);
    await elapse(1);
    expect(backend.count(LOAD)).toBe(5);
  });

  it('abandons the load in flight at a restart without reporting it', async () => {
    on(LOAD, notices({ text: 'shown' }), 'hang');
    const ui = await showNotices();
    await elapse(15_000);
    const inFlight = backend.last(LOAD)!;
    await ui.open();
    expect(inFlight.signal?.aborted).toBe(true);
    expect(ui.alert()).toBeNull();
    expect(ui.messages()).toEqual(['● shown']);
  });

  it('drops an answer that arrives after its poll has restarted', async () => {
    on(LOAD, { ...notices({ text: 'stale' }), lateBy: 5_000 }, notices({ text: 'fresh' }));
    const ui = await showNotices();
    await elapse(1_000);
    await ui.open();
    expect(ui.messages()).toEqual(['● fresh']);
    await elapse(4_000);
    expect(ui.messages()).toEqual(['● fresh']);
  });

  it('restarts with the new bearer token when it changes', async () => {
    on(LOAD, 'hang');
    const ui = await showNotices('tok-1');
    const first = backend.last(LOAD)!;
    await ui.signIn('tok-2');
    expect(first.signal?.aborted).toBe(true);
    expect(backend.count(LOAD)).toBe(2);
    expect(backend.last(LOAD)!.headers.Authorization).toBe('Bearer tok-2');
  });

  it('gives a load up after 7 000 ms and keeps the list shown', async () => {
    on(LOAD, notices({ text: 'kept' }), 'hang');
    const ui = await showNotices();
    await ui.open();
    await elapse(6_999);
    expect(backend.last(LOAD)!.signal?.aborted).toBe(false);
    expect(ui.alert()).toBeNull();
    await elapse(1);
    expect(ui.alert()).toBe('Notifications could not be loaded.');
    expect(ui.messages()).toEqual(['● kept']);
    expect(ui.badge()).toBe('1');
  });

  it.each<[string, Reply]>([
    ['a failure status', { status: 500 }],
    ['a refusal', { status: 401 }],
    ['a network failure', 'network'],
    ['an unreadable answer', { raw: '{"notices": [' }],
    ['notices that are not a list', { body: { notices: 'none' } }],
    ['a notice that is not a record', { body: { notices: [{ id: 1, text: 'x' }, null] } }],
    ['an answer of null', { raw: 'null' }],
    ['an answer that is a list', { body: [] }],
  ])('reports %s, keeps the list, and clears the report at the next good load', async (_case, failure) => {
    on(LOAD, notices({ text: 'kept' }), failure, notices({ text: 'next' }));
    const ui = await showNotices();
    await ui.open();
    expect(ui.alert()).toBe('Notifications could not be loaded.');
    expect(ui.messages()).toEqual(['● kept']);
    await elapse(15_000);
    expect(ui.alert()).toBeNull();
    expect(ui.messages()).toEqual(['● next']);
  });

  it.each<[string, Reply]>([
    ['without notices', { body: {} }],
    ['with notices null', { body: { notices: null } }],
    ['with an empty list', notices()],
  ])('says "No notifications." for an answer %s', async (_case, answer) => {
    on(LOAD, answer);
    const ui = await showNotices();
    await ui.open();
    expect(ui.listText()).toBe('No notifications.');
    expect(ui.badge()).toBeNull();
  });

  it('shows "Loading…" in the list, not "No notifications.", until the first load answers', async () => {
    on(LOAD, 'hang');
    const ui = await showNotices();
    await ui.open();
    expect(ui.listText()).toBe('Loading…');
  });

  it('shows only the failure when nothing was ever loaded', async () => {
    on(LOAD, { status: 503 });
    const ui = await showNotices();
    await ui.open();
    expect(ui.alert()).toBe('Notifications could not be loaded.');
    expect(ui.listText()).toBe('');
  });
});

// ---- badge and list ---------------------------------------------------------

describe('badge and list', () => {
  it.each<[string, Reply, string | null]>([
    ['nothing loaded yet', 'hang', null],
    ['no notices', notices(), null],
    ['only read ones', notices({ text: 'a', read: true }), null],
    ['read false and read absent', notices({ text: 'a', read: false }, { text: 'b' }, { text: 'c', read: true }), '2'],
    ['150 unread, uncapped', unread(150), '150'],
  ])('badge with %s', async (_case, answer, badge) => {
    on(LOAD, answer);
    const ui = await showNotices();
    expect(ui.badge()).toBe(badge);
  });

  it('marks the unread ones and keeps line breaks, in the order received', async () => {
    on(LOAD, notices({ text: 'Line one\nline two' }, { text: 'Seen', read: true }));
    const ui = await showNotices();
    await ui.open();
    expect(ui.messages()).toEqual(['● Line one\nline two', 'Seen']);
    expect(ui.dialog().getAttribute('aria-labelledby')).toBe('com-notices-title');
    expect(document.getElementById('com-notices-title')?.textContent).toBe('Notifications');
  });
});

// ---- Mark all read ----------------------------------------------------------

describe('Mark all read', () => {
  it('posts the read action, marks every listed notice read and clears the failure', async () => {
    on(LOAD, notices({ text: 'a' }, { text: 'b', read: true }), { status: 500 });
    on(MARK, { status: 204 });
    const ui = await showNotices();
    await ui.open();
    expect(ui.alert()).toBe('Notifications could not be loaded.');

    await ui.markAllRead();
    const post = backend.last(MARK)!;
    expect(post.body).toEqual({ action: 'read' });
    expect(post.headers).toEqual({ Authorization: 'Bearer tok-1', 'Content-Type': 'application/json' });
    expect(ui.messages()).toEqual(['a', 'b']);
    expect(ui.badge()).toBeNull();
    expect(ui.alert()).toBeNull();
    expect(ui.markButton().disabled).toBe(true);
  });

  it.each<[string, Reply, number]>([
    ['a failure status', { status: 500 }, 0],
    ['a network failure', 'network', 0],
    ['the 7 000 ms limit', 'hang', 7_000],
  ])('reports %s and keeps the marks', async (_case, failure, limit) => {
    on(LOAD, notices({ text: 'a' }));
    on(MARK, failure);
    const ui = await showNotices();
    await ui.open();
    await ui.markAllRead();
    if (limit) {
      await elapse(limit - 1);
      expect(ui.alert()).toBeNull();
      await elapse(1);
    }
    expect(ui.alert()).toBe('Notifications could not be marked as read.');
    expect(ui.messages()).toEqual(['● a']);
    expect(ui.badge()).toBe('1');
    expect(ui.markButton().disabled).toBe(false);
  });

  it('drops a load that started before a successful marking', async () => {
    on(LOAD, notices({ text: 'a' }), { ...notices({ text: 'a' }), lateBy: 3_000 });
    on(MARK, { status: 204 });
    const ui = await showNotices();
    await ui.open();
    await ui.markAllRead();
    await elapse(3_000);
    expect(ui.messages()).toEqual(['a']);
    expect(ui.badge()).toBeNull();
  });

  it('is disabled while every listed notice is read', async () => {
    on(LOAD, notices({ text: 'a', read: true }));
    const ui = await showNotices();
    await ui.open();
    expect(ui.markButton().disabled).toBe(true);
  });
});

// ---- lifetime ---------------------------------------------------------------

describe('when the view goes', () => {
  it('stops its poll, its time limits and the requests in flight', async () => {
    expect(vi.getTimerCount()).toBe(0);
    on(LOAD, notices({ text: 'a' }), 'hang');
    on(MARK, 'hang');
    const ui = await showNotices();
    await ui.open();
    await ui.markAllRead();
    expect(vi.getTimerCount()).toBe(3); // the poll, and the time limits of the load and the marking

    await ui.leave();
    expect(vi.getTimerCount()).toBe(0);
    expect([LOAD, MARK].map((route) => backend.last(route)?.signal?.aborted)).toEqual([true, true]);
    const made = backend.count();
    await elapse(60_000);
    expect(backend.count()).toBe(made);
  });
});

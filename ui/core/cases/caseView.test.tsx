// The case view handling, once, with both views that use it driven through it.
import { act, fireEvent, screen } from '@testing-library/preact';
import type { ComponentType } from 'preact';
import { beforeEach, describe, expect, it } from 'vitest';
import Reports from '../../modules/reports/Reports';
import Tickets from '../../modules/tickets/Tickets';
import { fakeBackend, ok, type FakeBackend, type Reply } from '../../test/fakeBackend';
import { renderModule } from '../../test/renderModule';
import { elapse, expectNoTimerLeft, useFakeTime } from '../../test/time';

interface CaseViewUnderTest {
  name: string;
  View: ComponentType<{ staff: true }>;
  path: string;
  item: string;
  nothingSelected: string;
  record: (id: number, extra?: object) => Record<string, unknown>;
  heading: (id: number) => string;
}

const views: CaseViewUnderTest[] = [
  {
    name: 'Tickets',
    View: Tickets,
    path: '/cases/tickets',
    item: '.tk-item',
    nothingSelected: 'Select or create a ticket.',
    record: (id, extra) => ({ id, subject: `Subject ${id}`, player: 'Tamsin', status: 'OPEN', priority: 'NORMAL', ...extra }),
    heading: (id) => `Subject ${id}`,
  },
  {
    name: 'Reports',
    View: Reports,
    path: '/cases/reports',
    item: '.rp-item',
    nothingSelected: 'Select a report.',
    record: (id, extra) => ({ id, target: `Target ${id}`, category: 'Scam', status: 'OPEN', priority: 'NORMAL', ...extra }),
    heading: (id) => `Target ${id} · Scam`,
  },
];

let backend: FakeBackend;
useFakeTime();
beforeEach(() => {
  backend = fakeBackend();
});

describe.each(views)('the case view handling in $name', ({ View, path, item, nothingSelected, record, heading }) => {
  const LIST = `GET ${path}`;
  const ACT = `POST ${path}`;
  const listOf = (...records: Record<string, unknown>[]) => ok({ items: records });

  async function show(token = 'tok-1') {
    const drawn = renderModule(<View staff />, { token, permissions: ['staff.access'] });
    await elapse(0);
    return {
      ...drawn,
      ids: () => [...document.querySelectorAll(item)].map((entry) => entry.querySelector('span')!.textContent!.split(' · ')[0]),
      alert: () => screen.queryByRole('alert')?.textContent ?? null,
      detail: () => screen.queryByRole('heading', { level: 3 })?.textContent ?? screen.queryByText(nothingSelected)?.textContent,
      select: async (index: number) => {
        fireEvent.click(document.querySelectorAll(item)[index]);
        await elapse(0);
      },
      choosePriority: async (priority: string) => {
        fireEvent.change(screen.getByLabelText('Priority'), { target: { value: priority } });
        await elapse(0);
      },
    };
  }

  it('lists at once, then every 5 s, and afresh with a new token', async () => {
    backend.answer(LIST, listOf(record(1)));
    const view = await show('tok-1');
    expect(backend.count(LIST)).toBe(1);
    await elapse(4_999);
    expect(backend.count(LIST)).toBe(1);
    await elapse(1);
    expect(backend.count(LIST)).toBe(2);
    view.rerender(<View staff />, { token: 'tok-2', permissions: ['staff.access'] });
    await elapse(0);
    expect(backend.count(LIST)).toBe(3);
    expect(backend.last(LIST)!.headers.Authorization).toBe('Bearer tok-2');
  });

  it.each<[string, (route: string) => void, number, RegExp | string]>([
    ['a failed status', (route) => backend.failNext(route, 404), 0, 'Error: API HTTP 404'],
    ['a network failure', (route) => backend.answerNext(route, 'network'), 0, 'TypeError: Failed to fetch'],
    ['a body that is not JSON', (route) => backend.badJsonNext(route), 0, /^SyntaxError: /],
    ['no answer within 10 s', (route) => backend.hangNext(route), 10_000, 'TimeoutError: signal timed out'],
  ])('shows %s of a list as its text, keeps the list, and only an action clears the line', async (_, fail, wait, text) => {
    backend.answer(LIST, listOf(record(1), record(2)));
    backend.answer(ACT, ok(record(2, { priority: 'HIGH' })));
    const view = await show();
    fail(LIST);
    await elapse(5_000 + wait);
    expect(view.alert()).toMatch(text);
    expect(view.ids()).toEqual(['1', '2']);
    await elapse(5_000);
    expect(view.alert()).toMatch(text);
    await view.select(1);
    await view.choosePriority('HIGH');
    expect(view.alert()).toBeNull();
  });

  it('runs one action at a time: a list answered meanwhile is dropped, a second action sends nothing, the answer leads the list', async () => {
    backend.answer(LIST, listOf(record(1), record(2)));
    const view = await show();
    await view.select(1);
    const held = backend.hold(ACT);
    await view.choosePriority('HIGH');
    backend.answer(LIST, listOf(record(3)));
    await elapse(5_000);
    expect(view.ids()).toEqual(['1', '2']);
    await view.choosePriority('URGENT');
    expect(backend.count(ACT)).toBe(1);
    expect(backend.last(ACT)!.body).toMatchObject({ priority: 'HIGH' });

    held.release(ok(record(2, { priority: 'HIGH' })));
    await elapse(0);
    expect(view.ids()).toEqual(['2', '1']);
    expect(screen.getByLabelText<HTMLSelectElement>('Priority').value).toBe('HIGH');
    await elapse(5_000);
    expect(view.ids()).toEqual(['3']);
  });

  it('shows a failed action as its text and changes nothing else', async () => {
    backend.answer(LIST, listOf(record(1), record(2)));
    const view = await show();
    await view.select(1);
    backend.failNext(ACT, 500);
    await view.choosePriority('LOW');
    expect(view.alert()).toBe('Error: API HTTP 500');
    expect(view.ids()).toEqual(['1', '2']);
    expect(screen.getByLabelText<HTMLSelectElement>('Priority').value).toBe('NORMAL');
    expect(view.detail()).toBe(heading(2));
  });

  it('shows the latest polled state of the selected id, the hint while it is gone, and it again when it returns', async () => {
    backend.answer(LIST, listOf(record(1), record(2)));
    const view = await show();
    expect(view.detail()).toBe(nothingSelected);
    await view.select(0);
    backend.answer(LIST, listOf(record(2), record(1, { priority: 'URGENT' })));
    await elapse(5_000);
    expect(screen.getByLabelText<HTMLSelectElement>('Priority').value).toBe('URGENT');
    backend.answer(LIST, listOf(record(2)));
    await elapse(5_000);
    expect(view.detail()).toBe(nothingSelected);
    backend.answer(LIST, listOf(record(1)));
    await elapse(5_000);
    expect(view.detail()).toBe(heading(1));
  });

  it('stops polling when left with a list still coming, and leaves no timer', async () => {
    backend.answer(LIST, { ...(listOf(record(1)) as object), lateBy: 1_000 } as Reply);
    let view!: Awaited<ReturnType<typeof show>>;
    await expectNoTimerLeft(
      async () => {
        view = await show();
      },
      async () => {
        act(() => view.unmount());
        await elapse(10_000);
      },
    );
    expect(backend.count(LIST)).toBe(1);
  });
});

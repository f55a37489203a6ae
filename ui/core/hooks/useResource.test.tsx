import { act, render } from '@testing-library/preact';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { elapse, expectNoTimerLeft, useFakeTime } from '../../test/time';
import { useResource, type Resource } from './useResource';

/** A load whose every call waits until the test answers it. */
function pendingLoads() {
  const waiting: Array<{ signal: AbortSignal; answer: (value: string) => void; fail: (failure: Error) => void }> = [];
  const load = vi.fn(
    (signal: AbortSignal) =>
      new Promise<string>((answer, fail) => {
        waiting.push({ signal, answer, fail });
      }),
  );
  return { load, waiting };
}

let loads: ReturnType<typeof pendingLoads>;
let resource: Resource<string>;

function Probe({ input = 'a', reset = false }: { input?: string; reset?: boolean }) {
  resource = useResource(loads.load, 1_000, [input], { initial: 'initial', resetOnRestart: reset, failed: () => 'failed' });
  return <p>{resource.data}</p>;
}

const shown = () => document.querySelector('p')?.textContent;
const answer = async (index: number, value: string) => {
  loads.waiting[index].answer(value);
  await elapse();
};

useFakeTime();
beforeEach(() => {
  loads = pendingLoads();
});

describe('resource', () => {
  it('polls at once and every interval, skipping a tick while a read runs', async () => {
    render(<Probe />);
    await elapse(1_000);
    expect(loads.load).toHaveBeenCalledTimes(1);
    await answer(0, 'one');
    expect(shown()).toBe('one');
    await elapse(1_000);
    expect(loads.load).toHaveBeenCalledTimes(2);
  });

  it('shows what `failed` leaves after a failed poll and clears the error with the next answer', async () => {
    render(<Probe />);
    loads.waiting[0].fail(new Error('down'));
    await elapse();
    expect([shown(), (resource.error as Error).message]).toEqual(['failed', 'down']);
    await elapse(1_000);
    await answer(1, 'back');
    expect([shown(), resource.error]).toEqual(['back', undefined]);
  });

  it.each([
    [false, 'old'],
    [true, 'initial'],
  ])('with resetOnRestart %s shows %j after a change of inputs, and drops the old run', async (reset, between) => {
    const view = render(<Probe reset={reset} />);
    await answer(0, 'old');
    view.rerender(<Probe input="b" reset={reset} />);
    expect(loads.waiting[0].signal.aborted).toBe(true);
    await elapse();
    expect(shown()).toBe(between);
    await answer(1, 'new');
    expect(shown()).toBe('new');
  });

  it.each<[string, boolean, (index: number) => Promise<void>]>([
    ['an answer', false, (index) => answer(index, 'read')],
    ['a failure', false, async (index) => {
      loads.waiting[index].fail(new Error('down'));
      await elapse();
    }],
    ['an answer, and again after a reset', true, (index) => answer(index, 'read')],
  ])('is settled only once %s has applied', async (_, reset, settle) => {
    const view = render(<Probe reset={reset} />);
    await elapse();
    expect([resource.settled, shown()]).toEqual([false, 'initial']);
    await settle(0);
    expect(resource.settled).toBe(true);
    view.rerender(<Probe input="b" reset={reset} />);
    await elapse();
    expect(resource.settled).toBe(!reset);
    await settle(1);
    expect(resource.settled).toBe(true);
  });

  it('drops a poll answer that started before a reload, whichever arrives first', async () => {
    render(<Probe />);
    let reloaded!: Promise<void>;
    act(() => {
      reloaded = resource.reload();
    });
    await answer(1, 'reloaded');
    await reloaded;
    await answer(0, 'stale poll');
    expect(shown()).toBe('reloaded');
  });

  it('lets a reload fail to its caller without changing what is shown', async () => {
    render(<Probe />);
    await answer(0, 'kept');
    const reloaded = resource.reload();
    loads.waiting[1].fail(new Error('refused'));
    await expect(reloaded).rejects.toThrow('refused');
    expect([shown(), resource.error]).toEqual(['kept', undefined]);
  });

  it('act runs the action, then waits for the re-read', async () => {
    render(<Probe />);
    await answer(0, 'before');
    const steps: string[] = [];
    const acted = resource.act(async () => {
      steps.push('sent');
      return 'result';
    });
    await elapse();
    expect(loads.load).toHaveBeenCalledTimes(2);
    await answer(1, 'after');
    await expect(acted).resolves.toBe('result');
    expect([steps, shown()]).toEqual([['sent'], 'after']);
  });

  it('act with a known outcome changes what is shown and drops a read that started before it', async () => {
    render(<Probe />);
    await act(() => resource.act(async () => undefined, (data) => `${data}, marked`));
    expect(shown()).toBe('initial, marked');
    await answer(0, 'stale');
    expect(shown()).toBe('initial, marked');
    expect(loads.load).toHaveBeenCalledTimes(1);
  });

  it('aborts its reads and keeps no timer once the view goes', async () => {
    let view!: ReturnType<typeof render>;
    await expectNoTimerLeft(
      () => (view = render(<Probe />)),
      () => act(() => view.unmount()),
    );
    expect(loads.waiting[0].signal.aborted).toBe(true);
    await resource.reload();
    expect(loads.load).toHaveBeenCalledTimes(1);
  });
});

describe('resource given an answer equal to what it shows', () => {
  type Answer = { players: Array<{ id: string; banned: boolean }> };
  let answers: Answer[];
  let renders: number;
  let objects: Resource<Answer>;

  function ObjectProbe() {
    renders += 1;
    // Once the answers run out, the backend is down.
    const load = async () => answers.shift() ?? Promise.reject(new Error('down'));
    objects = useResource(load, 1_000, [], {
      initial: { players: [] },
      failed: () => ({ players: [] }),
    });
    return null;
  }

  const list = (...banned: boolean[]): Answer => ({ players: banned.map((flag, index) => ({ id: `p-${index}`, banned: flag })) });

  beforeEach(() => {
    renders = 0;
  });

  it.each<[string, Answer, boolean]>([
    ['an equal answer keeps the shown object and does not render again', list(false, true), true],
    ['a changed answer shows its own object', list(false, false), false],
  ])('%s', async (_, second, kept) => {
    answers = [list(false, true), second];
    render(<ObjectProbe />);
    await elapse();
    const [first, rendered] = [objects.data, renders];
    await elapse(1_000);
    expect(objects.data === first).toBe(kept);
    expect(objects.data).toEqual(second);
    expect(renders > rendered).toBe(!kept);
  });

  it('a failure that leaves equal data keeps its object but reports the failure', async () => {
    answers = [list()];
    render(<ObjectProbe />);
    await elapse();
    const first = objects.data;
    await elapse(1_000);
    expect([objects.data === first, (objects.error as Error).message]).toEqual([true, 'down']);
  });
});

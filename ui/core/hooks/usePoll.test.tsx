import { act, render } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { usePoll, type PollOptions } from './usePoll';

interface Tick {
  signal: AbortSignal;
  label: string;
  finish: () => void;
}

/** A view that polls with `label` as its only input; every tick stays open until finished. */
function poller(options: PollOptions & { deps?: boolean } = {}) {
  const ticks: Tick[] = [];
  function Poller({ label, enabled }: { label: string; enabled: boolean }) {
    usePoll(
      (signal) =>
        new Promise<void>((finish) => {
          ticks.push({ signal, label, finish });
        }),
      1_000,
      options.deps === false ? [] : [label],
      { ...options, enabled },
    );
    return null;
  }
  const view = render(<Poller label="a" enabled={options.enabled ?? true} />);
  return {
    ticks,
    labels: () => ticks.map((tick) => tick.label),
    show: (label: string, enabled = true) => view.rerender(<Poller label={label} enabled={enabled} />),
    finishAll: async () => {
      await act(async () => {
        for (const tick of ticks) tick.finish();
      });
    },
    unmount: () => view.unmount(),
  };
}

const advance = (ms: number) =>
  act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('usePoll', () => {
  it('ticks at once and then every interval, each tick once the previous one has ended', async () => {
    const poll = poller();
    expect(poll.ticks).toHaveLength(1);
    await poll.finishAll();
    await advance(999);
    expect(poll.ticks).toHaveLength(1);
    await advance(1);
    expect(poll.ticks).toHaveLength(2);
  });

  it.each([
    ['skips ticks while one runs', true, 1],
    ['lets ticks overlap when told not to skip', false, 4],
  ])('%s', async (_, skipWhileBusy, count) => {
    const poll = poller({ skipWhileBusy });
    await advance(3_000);
    expect(poll.ticks).toHaveLength(count);
    await poll.finishAll();
    await advance(1_000);
    expect(poll.ticks).toHaveLength(count + 1);
  });

  it('waits one interval for the first tick when not immediate', async () => {
    const poll = poller({ immediate: false });
    await advance(999);
    expect(poll.ticks).toHaveLength(0);
    await advance(1);
    expect(poll.ticks).toHaveLength(1);
  });

  it('restarts on a change of inputs: the old run is aborted, the new one ticks at once on its own rhythm', async () => {
    const poll = poller();
    await advance(600);
    poll.show('b');
    expect(poll.labels()).toEqual(['a', 'b']);
    expect(poll.ticks.map((tick) => tick.signal.aborted)).toEqual([true, false]);
    // The running tick of the old run does not hold back the new run.
    poll.ticks[1].finish();
    await advance(999);
    expect(poll.ticks).toHaveLength(2);
    await advance(1);
    expect(poll.labels()).toEqual(['a', 'b', 'b']);
    expect(vi.getTimerCount()).toBe(1);
  });

  it('uses the latest tick without restarting when its inputs are not deps', async () => {
    const poll = poller({ deps: false });
    await poll.finishAll();
    poll.show('b');
    expect(poll.ticks).toHaveLength(1);
    await advance(1_000);
    expect(poll.labels()).toEqual(['a', 'b']);
  });

  it('runs nothing while disabled and starts at once when enabled', async () => {
    const poll = poller({ enabled: false });
    await advance(5_000);
    expect([poll.ticks.length, vi.getTimerCount()]).toEqual([0, 0]);
    poll.show('a', true);
    expect(poll.ticks).toHaveLength(1);
    poll.show('a', false);
    expect([poll.ticks[0].signal.aborted, vi.getTimerCount()]).toEqual([true, 0]);
  });

  it('stops with its view: the signal aborts and no timer is left', async () => {
    const poll = poller();
    poll.unmount();
    expect([poll.ticks[0].signal.aborted, vi.getTimerCount()]).toEqual([true, 0]);
  });

  it('keeps polling after a tick that throws or rejects', async () => {
    const outcomes = [
      () => {
        throw new Error('sync');
      },
      () => Promise.reject(new Error('async')),
      () => undefined,
    ];
    let calls = 0;
    function Failing() {
      usePoll(() => outcomes[calls++]?.(), 1_000, []);
      return null;
    }
    render(<Failing />);
    await advance(2_000);
    expect(calls).toBe(3);
  });
});

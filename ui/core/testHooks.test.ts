import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { installTimerCounter } from './testHooks';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

function countedHost() {
  const host = { setTimeout, setInterval, clearTimeout, clearInterval };
  return { host, counts: installTimerCounter(host) };
}

it('counts a time-out until it fires or is cleared, and an interval until it is cleared', () => {
  const { host, counts } = countedHost();
  const fired = vi.fn();
  host.setTimeout(fired, 100, 'arg');
  const cleared = host.setTimeout(() => undefined, 100);
  const interval = host.setInterval(() => undefined, 50);
  expect(counts()).toEqual({ intervals: 1, timeouts: 2 });

  host.clearTimeout(cleared);
  vi.advanceTimersByTime(100);
  expect(fired).toHaveBeenCalledWith('arg');
  expect(counts()).toEqual({ intervals: 1, timeouts: 0 });

  host.clearInterval(interval);
  expect(counts()).toEqual({ intervals: 0, timeouts: 0 });
  expect(vi.getTimerCount()).toBe(0);
});

it('lets either clear function end either kind of timer, as browsers do', () => {
  const { host, counts } = countedHost();
  host.clearTimeout(host.setInterval(() => undefined, 50));
  host.clearInterval(host.setTimeout(() => undefined, 50));
  expect([counts(), vi.getTimerCount()]).toEqual([{ intervals: 0, timeouts: 0 }, 0]);
});

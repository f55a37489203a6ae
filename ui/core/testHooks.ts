// Only in the end-to-end build: counts the page's active timers so that a
// test can check that nothing keeps running after sign-out.

export interface TimerCounts {
  intervals: number;
  timeouts: number;
}

type TimerHost = Pick<typeof globalThis, 'setTimeout' | 'setInterval' | 'clearTimeout' | 'clearInterval'>;
type Callback = (...args: unknown[]) => void;
type Schedule = (handler: Callback | string, delay?: number, ...args: unknown[]) => unknown;
type Cancel = (id?: unknown) => void;

/**
 * Wraps the host's timer functions and returns a reader of the active
 * counts. A time-out stops counting when it fires or is cleared, an
 * interval when it is cleared.
 */
export function installTimerCounter(host: TimerHost): () => TimerCounts {
  const timeouts = new Set<unknown>();
  const intervals = new Set<unknown>();
  const setT = host.setTimeout.bind(host) as unknown as Schedule;
  const setI = host.setInterval.bind(host) as unknown as Schedule;
  const clearT = host.clearTimeout.bind(host) as Cancel;
  const clearI = host.clearInterval.bind(host) as Cancel;

  const setTimeoutCounted: Schedule = (handler, delay, ...args) => {
    if (typeof handler !== 'function') return setT(handler, delay, ...args);
    const id = setT(
      (...callArgs: unknown[]) => {
        timeouts.delete(id);
        handler(...callArgs);
      },
      delay,
      ...args,
    );
    timeouts.add(id);
    return id;
  };
  const setIntervalCounted: Schedule = (handler, delay, ...args) => {
    const id = setI(handler, delay, ...args);
    intervals.add(id);
    return id;
  };
  // Browsers share one pool of ids, so either clear function ends either timer.
  const forget = (id: unknown) => {
    timeouts.delete(id);
    intervals.delete(id);
  };
  const clearTimeoutCounted: Cancel = (id) => {
    forget(id);
    clearT(id);
  };
  const clearIntervalCounted: Cancel = (id) => {
    forget(id);
    clearI(id);
  };

  host.setTimeout = setTimeoutCounted as unknown as typeof setTimeout;
  host.setInterval = setIntervalCounted as unknown as typeof setInterval;
  host.clearTimeout = clearTimeoutCounted as typeof clearTimeout;
  host.clearInterval = clearIntervalCounted as typeof clearInterval;

  return () => ({ intervals: intervals.size, timeouts: timeouts.size });
}

import { useLayoutEffect, useRef } from 'preact/hooks';

export interface PollOptions {
  /** While false nothing runs. Default true. */
  enabled?: boolean;
  /** Skip a tick while the previous one still runs. Default true. */
  skipWhileBusy?: boolean;
  /** Tick as soon as a run starts; when false the first tick waits one interval. Default true. */
  immediate?: boolean;
}

/**
 * Runs `tick` at once and then every `intervalMs` while the view is shown
 * (with `immediate` false the first tick waits one interval). A change of
 * `deps` (or of `enabled`) stops the poll and starts it afresh the same way.
 * Each run of the poll has its own signal, aborted when that run stops: pass
 * it to the request to cancel it, or check `signal.aborted` before applying
 * a result to drop late answers.
 *
 * The run lives in a layout effect so that a change of inputs stops the old
 * run as soon as the new inputs are committed, not after the next paint.
 */
export function usePoll(
  tick: (signal: AbortSignal) => Promise<unknown> | void,
  intervalMs: number,
  deps: readonly unknown[],
  { enabled = true, skipWhileBusy = true, immediate = true }: PollOptions = {},
): void {
  const latest = useRef(tick);
  latest.current = tick;

  useLayoutEffect(() => {
    if (!enabled) return;
    const run = new AbortController();
    let busy = false;
    const fire = () => {
      if (busy && skipWhileBusy) return;
      busy = true;
      let pending: Promise<unknown> | void;
      try {
        pending = latest.current(run.signal);
      } catch {
        pending = undefined;
      }
      Promise.resolve(pending)
        .catch(() => undefined)
        .finally(() => {
          busy = false;
        });
    };
    if (immediate) fire();
    const timer = setInterval(fire, intervalMs);
    return () => {
      clearInterval(timer);
      run.abort();
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [enabled, intervalMs, skipWhileBusy, immediate, ...deps]);
}

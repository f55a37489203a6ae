import { useEffect, useRef } from 'preact/hooks';

export interface PollOptions {
  /** While false nothing runs. Default true. */
  enabled?: boolean;
  /** Skip a tick while the previous one still runs. Default true. */
  skipWhileBusy?: boolean;
}

/**
 * Runs `tick` at once and then every `intervalMs` while the view is shown.
 * A change of `deps` (or of `enabled`) stops the poll and starts it afresh
 * with an immediate tick. Each run of the poll has its own signal, aborted
 * when that run stops: pass it to the request to cancel it, or check
 * `signal.aborted` before applying a result to drop late answers.
 */
export function usePoll(
  tick: (signal: AbortSignal) => Promise<unknown> | void,
  intervalMs: number,
  deps: readonly unknown[],
  { enabled = true, skipWhileBusy = true }: PollOptions = {},
): void {
  const latest = useRef(tick);
  latest.current = tick;

  useEffect(() => {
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
    fire();
    const timer = setInterval(fire, intervalMs);
    return () => {
      clearInterval(timer);
      run.abort();
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [enabled, intervalMs, skipWhileBusy, ...deps]);
}

import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { sameJson } from './sameJson';
import { usePoll } from './usePoll';

export interface ResourceOptions<T> {
  /** Shown before the first answer. */
  initial: T;
  /** While false nothing is read. Default true. */
  enabled?: boolean;
  /** Skip a tick while the previous read still runs. Default true. */
  skipWhileBusy?: boolean;
  /** Show `initial` again as soon as the inputs change; by default the last answer stays until the next. */
  resetOnRestart?: boolean;
  /** What a failed poll leaves shown; by default what was shown stays. */
  failed?: (shown: T) => T;
  /** Told of every answer and failure that is applied (not of dropped ones). */
  onAnswer?: (data: T) => void;
  onFailure?: (failure: unknown) => void;
}

export interface Resource<T> {
  data: T;
  /**
   * False until the first answer or failure has been applied (again after a
   * restart with `resetOnRestart`): until then `data` is only `initial`.
   */
  settled: boolean;
  /** The failure of the latest poll that applied; undefined after an answer. */
  error: unknown;
  /**
   * Reads now, outside the poll's rhythm. Its answer is applied; its failure
   * is the caller's (it rejects and changes nothing shown).
   */
  reload: () => Promise<void>;
  /**
   * Runs an action, then re-reads; with `change`, the action's known outcome
   * is applied to what is shown instead of a re-read. A failed action rejects.
   */
  act: <R>(send: (signal: AbortSignal) => Promise<R>, change?: (shown: T) => T) => Promise<R>;
}

interface Shown<T> {
  data: T;
  error: unknown;
  settled: boolean;
}

/**
 * A polled backend resource: `load` at once and every `intervalMs`, afresh
 * on a change of `deps`, stopped and aborted when the view goes.
 *
 * One generation rule drops stale answers: every reload, and every action
 * that has succeeded, starts a new generation, and an answer applies only
 * when no generation has started since its request did, and its poll run
 * has not stopped meanwhile.
 *
 * An answer equal to what is shown (`sameJson`) keeps the shown object, so
 * an unchanged poll redraws nothing: the owner is not even rendered again,
 * and whoever is handed `data` gets the same object as before.
 */
export function useResource<T>(
  load: (signal: AbortSignal) => Promise<T>,
  intervalMs: number,
  deps: readonly unknown[],
  options: ResourceOptions<T>,
): Resource<T> {
  const { initial, enabled = true, skipWhileBusy = true, resetOnRestart = false } = options;
  const [shown, setShown] = useState<Shown<T>>({ data: initial, error: undefined, settled: false });
  const latest = useRef({ load, options });
  latest.current = { load, options };
  const generation = useRef(0);
  // The signal of the poll run now going: aborted when the inputs change or the view goes.
  const run = useRef<AbortSignal>(AbortSignal.abort());
  const [lifetime] = useState(() => new AbortController());
  useEffect(() => () => lifetime.abort(), [lifetime]);

  useLayoutEffect(() => {
    if (resetOnRestart) setShown({ data: initial, error: undefined, settled: false });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [enabled, ...deps]);

  const stale = (signal: AbortSignal, started: number) => signal.aborted || generation.current !== started;
  /** What to show next: the same objects wherever the values are the same. */
  const next = (before: Shown<T>, data: T, error: unknown): Shown<T> => {
    const kept = sameJson(before.data, data) ? before.data : data;
    return kept === before.data && error === before.error && before.settled ? before : { data: kept, error, settled: true };
  };
  const apply = (data: T) => {
    setShown((before) => next(before, data, undefined));
    latest.current.options.onAnswer?.(data);
  };

  usePoll(
    async (signal) => {
      run.current = signal;
      const started = generation.current;
      try {
        const answer = await latest.current.load(signal);
        if (!stale(signal, started)) apply(answer);
      } catch (failure) {
        if (stale(signal, started)) return;
        const { failed, onFailure } = latest.current.options;
        setShown((before) => next(before, failed ? failed(before.data) : before.data, failure));
        onFailure?.(failure);
      }
    },
    intervalMs,
    deps,
    { enabled, skipWhileBusy },
  );

  const reload = async () => {
    const signal = run.current;
    if (signal.aborted) return;
    const started = ++generation.current;
    const answer = await latest.current.load(signal);
    if (!stale(signal, started)) apply(answer);
  };

  const act = async <R>(send: (signal: AbortSignal) => Promise<R>, change?: (shown: T) => T): Promise<R> => {
    const result = await send(lifetime.signal);
    if (lifetime.signal.aborted) return result;
    if (change) {
      generation.current += 1;
      setShown((before) => next(before, change(before.data), undefined));
    } else {
      await reload();
    }
    return result;
  };

  return { ...shown, reload, act };
}

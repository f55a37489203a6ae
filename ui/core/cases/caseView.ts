// The case view handling that the Tickets and the Reports views share: the
// list read at once and every 5 s, one action at a time whose answer goes to
// the head of the list, and every failure shown in its text form.
import { useEffect, useRef, useState } from 'preact/hooks';
import { usePoll } from '../hooks/usePoll';
import { failureText, isRecord, recordOf, requestRoutine, REQUEST_TIME_LIMIT_MS, type FailureText } from '../request';
import { useSession } from '../session/SessionContext';

export const CASE_POLL_MS = 5_000;

/** A failed status reads "API HTTP " and its code. */
const apiHttp: FailureText = { readsBody: false, text: (status) => `API HTTP ${status}` };

/** What every case record has: the id it is shown, selected and named by in actions. */
export interface CaseRecord {
  id: string | number;
  status: string;
}

/** Reads one record of an answer; nothing when it cannot be a case (no usable id). */
export type CaseReader<T extends CaseRecord> = (entry: Record<string, unknown>) => T | undefined;

/** The records of a list answer; an absent or wrongly typed `items` is an empty list. */
export function readItems<T extends CaseRecord>(answer: unknown, read: CaseReader<T>): T[] {
  const items = recordOf<{ items?: unknown }>(answer, 'answer').items;
  if (!Array.isArray(items)) return [];
  return items.filter(isRecord).flatMap((entry) => read(entry) ?? []);
}

/** A case id as sent: a text or a finite number; nothing otherwise. */
export function caseId(value: unknown): string | number | undefined {
  if (typeof value === 'string' && value !== '') return value;
  return typeof value === 'number' && Number.isFinite(value) ? value : undefined;
}

/** The list entries that are objects, for a member that should be a list of records. */
export const recordsIn = (value: unknown): Record<string, unknown>[] => (Array.isArray(value) ? value.filter(isRecord) : []);

/** The texts of a member that should be a list of texts. */
export const textsIn = (value: unknown): string[] =>
  Array.isArray(value) ? value.filter((line): line is string => typeof line === 'string') : [];

export interface CaseView<T extends CaseRecord> {
  items: T[];
  /** False until the first list has answered or failed. */
  settled: boolean;
  error: string;
  setError: (text: string) => void;
  /** The case of this id in the latest list, if it is there. */
  find: (id: string | number | undefined) => T | undefined;
  /**
   * Sends an action unless one is in flight; true once its answer is at the
   * head of the list, false when it was ignored or failed.
   */
  act: (body: object) => Promise<boolean>;
}

export function useCaseView<T extends CaseRecord>(path: string, read: CaseReader<T>): CaseView<T> {
  const { token } = useSession();
  const [items, setItems] = useState<T[]>([]);
  const [settled, setSettled] = useState(false);
  const [error, setError] = useState('');
  const inFlight = useRef(false);
  const [routine] = useState(() => requestRoutine({ base: path, timeoutMs: REQUEST_TIME_LIMIT_MS, body: 'json', failure: apiHttp }));
  const [lifetime] = useState(() => new AbortController());
  useEffect(() => () => lifetime.abort(), [lifetime]);

  usePoll(
    async (signal) => {
      try {
        const answer = await routine('', { token, signal });
        if (signal.aborted || inFlight.current) return;
        setItems(readItems(answer, read));
      } catch (failure) {
        if (signal.aborted) return;
        setError(failureText(failure));
      }
      setSettled(true);
    },
    CASE_POLL_MS,
    [token],
  );

  const act = async (body: object): Promise<boolean> => {
    if (inFlight.current) return false;
    inFlight.current = true;
    try {
      const record = read(recordOf(await routine('', { token, body, signal: lifetime.signal }), 'answer'));
      if (!record) throw new Error('The answer is not a case.');
      if (lifetime.signal.aborted) return false;
      setItems((list) => [record, ...list.filter((entry) => entry.id !== record.id)]);
      setError('');
      return true;
    } catch (failure) {
      if (!lifetime.signal.aborted) setError(failureText(failure));
      return false;
    } finally {
      inFlight.current = false;
    }
  };

  const find = (id: string | number | undefined) => (id === undefined ? undefined : items.find((entry) => entry.id === id));
  return { items, settled, error, setError, find, act };
}

/**
 * The cases that pass the status filter ("ALL" passes all) and whose
 * `searched` text, lower-cased, contains the search text lower-cased; in
 * the list's order.
 */
export function filterCases<T extends CaseRecord>(items: T[], status: string, search: string, searched: (item: T) => string): T[] {
  const wanted = search.toLowerCase();
  return items.filter((item) => (status === 'ALL' || item.status === status) && searched(item).toLowerCase().includes(wanted));
}

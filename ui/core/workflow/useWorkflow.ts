// The workflow view handling that the task boards and recruitment share: one
// backend path, GET to read it whole, POST with an `action` to change it and
// a re-read after every change, no time limit, and one error line.
import { useState } from 'preact/hooks';
import { useResource } from '../hooks/useResource';
import { failureText, requestRoutine, type FailureText } from '../request';
import { useSession } from '../session/SessionContext';

export const WORKFLOW_INTERVAL_MS = 5_000;

/** "API " and the status, as in "Error: API 500"; the body is not read. */
const workflowStatus: FailureText = { readsBody: false, text: (status) => `API ${status}` };
const workflowCall = requestRoutine({ body: 'json', failure: workflowStatus });

/** A change's body: its `action` and the members that action takes. */
export type WorkflowChange = { action: string } & Record<string, unknown>;

export interface Workflow<T> {
  data: T;
  /** True once an answer has been read: until then `data` is only the initial value. */
  loaded: boolean;
  /** The error line's text; empty when there is none. */
  error: string;
  /**
   * Posts a change, re-reads and waits for that read, then clears the error
   * line; true on success. A failed change sets the error line and gives
   * false; a failed re-read after a change that went through leaves its own
   * failure on the line and still gives true.
   */
  change: (body: WorkflowChange) => Promise<boolean>;
}

/**
 * Reads `path` at once, whenever the bearer token changes and every 5 000 ms;
 * `read` turns an answer into the view's data. A failed read sets the error
 * line and keeps the data; a successful one does not clear the line.
 */
export function useWorkflow<T>(path: string, read: (answer: unknown) => T, initial: T): Workflow<T> {
  const { token } = useSession();
  const [error, setError] = useState('');
  const [loaded, setLoaded] = useState(false);
  const resource = useResource(async (signal) => read(await workflowCall(path, { token, signal })), WORKFLOW_INTERVAL_MS, [token], {
    initial,
    onAnswer: () => setLoaded(true),
    onFailure: (failure) => setError(failureText(failure)),
  });

  const change = async (body: WorkflowChange): Promise<boolean> => {
    let sent = false;
    try {
      await resource.act(async (signal) => {
        const answer = await workflowCall(path, { token, body, signal });
        // A 204 has no body to read; an empty answer is not a readable one.
        if (answer === undefined) throw new SyntaxError('The answer is empty.');
        sent = true;
      });
    } catch (failure) {
      setError(failureText(failure));
      return sent;
    }
    setError('');
    return true;
  };

  return { data: resource.data, loaded, error, change };
}

/** A random UUID in the version 4 form, for a record the view makes before it is first saved. */
export function randomUuid(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const hex = [...bytes].map((byte) => byte.toString(16).padStart(2, '0')).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

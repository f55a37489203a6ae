import { jsonCall, timedFetch } from './hooks/timedFetch';
import { restBase } from './services';

export const REQUEST_TIME_LIMIT_MS = 10_000;

/** The fixed message for a failed status; the body of a failure is not read. */
export function statusMessage(status: number): string {
  if (status === 403) return 'Access denied: staff only.';
  if (status === 401) return 'Invalid credentials or expired session.';
  return `API error ${status}`;
}

/**
 * The core's JSON request: POST when a body is given, GET otherwise; nothing
 * for a 204. Transport failures, the time limit and unreadable JSON fail with
 * the platform's own error. An aborted `signal` cancels the request.
 */
export function request<T = unknown>(path: string, token?: string, body?: object, signal?: AbortSignal): Promise<T | undefined> {
  return timedFetch(
    restBase() + path,
    {
      ...jsonCall(token, body),
      timeoutMs: REQUEST_TIME_LIMIT_MS,
      signal,
    },
    async (response) => {
      if (!response.ok) throw new Error(statusMessage(response.status));
      if (response.status === 204) return undefined;
      return (await response.json()) as T;
    },
  );
}

/** Whether a JSON value is an object with members: not null, not a list. */
export const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/** A failure's text form: its kind, a colon and a blank, then its message. */
export function failureText(failure: unknown): string {
  if (failure instanceof Error) return `${failure.name}: ${failure.message}`;
  return `Error: ${String(failure)}`;
}

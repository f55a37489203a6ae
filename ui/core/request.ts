// Request routines. Each family of calls (the session, the directory, the
// notices, …) makes its own with `requestRoutine`, naming its base path, its
// time limit, how it reads an answer and how a failed status becomes text.
import { restBase } from './endpoint';
import { jsonCall, timedFetch } from './hooks/timedFetch';

export const REQUEST_TIME_LIMIT_MS = 10_000;

/**
 * How a routine reads an answer's body: as JSON always, as JSON only when
 * its `Content-Type` says JSON (undefined otherwise), or not at all. A 204
 * has no body in every case.
 */
export type BodyReading = 'json' | 'json-when-typed' | 'none';

/** How a failed status becomes the failure's message. */
export interface FailureText {
  /** Read the failure's body (as the routine reads bodies) and hand it to `text`. */
  readsBody: boolean;
  text: (status: number, answer: unknown) => string;
}

/** "HTTP " and the status; the body is not read. */
export const httpStatus: FailureText = { readsBody: false, text: (status) => `HTTP ${status}` };

/** The core's fixed messages by status; the body is not read. */
export const apiError: FailureText = { readsBody: false, text: (status) => statusMessage(status) };

/** The answer's `error` text, or `otherwise` for the status when it has none. */
export const errorOr = (otherwise: FailureText): FailureText => ({
  readsBody: true,
  text: (status, answer) => {
    const error = isRecord(answer) ? answer.error : undefined;
    return typeof error === 'string' && error !== '' ? error : otherwise.text(status, answer);
  },
});

export interface RoutineOptions {
  /** Prefix under the REST base of every path the routine is given, e.g. "/staff/players". */
  base?: string;
  /** Abandon a call after this long; none when absent. */
  timeoutMs?: number;
  body: BodyReading;
  failure: FailureText;
}

export interface CallOptions {
  token?: string;
  /** Sent as JSON; the method is then POST, otherwise GET. */
  body?: object;
  /** For the calls that fix their method outright. */
  method?: string;
  signal?: AbortSignal;
}

export type RequestRoutine = <T = unknown>(path: string, call?: CallOptions) => Promise<T | undefined>;

async function readBody(response: Response, reading: BodyReading): Promise<unknown> {
  if (response.status === 204 || reading === 'none') return undefined;
  if (reading === 'json-when-typed' && !/^application\/json\b/i.test(response.headers.get('Content-Type') ?? '')) {
    return undefined;
  }
  return response.json();
}

/**
 * Makes a request routine. Transport failures, the time limit and unreadable
 * JSON fail with the platform's own error; an aborted `signal` cancels the call.
 */
export function requestRoutine({ base = '', timeoutMs, body, failure }: RoutineOptions): RequestRoutine {
  return <T>(path: string, { token, body: payload, method, signal }: CallOptions = {}) => {
    const init = jsonCall(token, payload);
    return timedFetch(`${restBase()}${base}${path}`, { ...init, method: method ?? init.method, timeoutMs, signal }, async (response) => {
      if (!response.ok) {
        const answer = failure.readsBody ? await readBody(response, body) : undefined;
        throw new Error(failure.text(response.status, answer));
      }
      return (await readBody(response, body)) as T | undefined;
    });
  };
}

/** The fixed message for a failed status; the body of a failure is not read. */
export function statusMessage(status: number): string {
  if (status === 403) return 'Access denied: staff only.';
  if (status === 401) return 'Invalid credentials or expired session.';
  return `API error ${status}`;
}

const coreRequest = requestRoutine({ timeoutMs: REQUEST_TIME_LIMIT_MS, body: 'json', failure: apiError });

/** The core's JSON request: POST when a body is given, GET otherwise; nothing for a 204. */
export function request<T = unknown>(path: string, token?: string, body?: object, signal?: AbortSignal): Promise<T | undefined> {
  return coreRequest<T>(path, { token, body, signal });
}

/** Whether a JSON value is an object with members: not null, not a list. */
export const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/** The answer as an object, or a failure "The <what> is not an object.". */
export function recordOf<T extends object = Record<string, unknown>>(value: unknown, what: string): T {
  if (!isRecord(value)) throw new Error(`The ${what} is not an object.`);
  return value as T;
}

/**
 * A list of objects: absent or null is an empty list, unless `required`;
 * anything else but a list fails "The <entry>s are not a list.", an entry
 * that is not an object "A <entry> is not an object.".
 */
export function listOf<T extends object>(value: unknown, entry: string, { required = false } = {}): T[] {
  if ((value === undefined || value === null) && !required) return [];
  if (!Array.isArray(value)) throw new Error(`The ${entry}s are not a list.`);
  if (!value.every(isRecord)) throw new Error(`A ${entry} is not an object.`);
  return value as T[];
}

/** The value when it is a text, else `otherwise`. */
export const textOr = <T,>(value: unknown, otherwise: T): string | T => (typeof value === 'string' ? value : otherwise);

/** The value when it is a finite number, else `otherwise`. */
export const numberOr = <T,>(value: unknown, otherwise: T): number | T =>
  typeof value === 'number' && Number.isFinite(value) ? value : otherwise;

/** A failure's text form: its kind, a colon and a blank, then its message. */
export function failureText(failure: unknown): string {
  if (failure instanceof Error) return `${failure.name}: ${failure.message}`;
  return `Error: ${String(failure)}`;
}

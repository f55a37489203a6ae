// A fetch with a time limit that also covers reading the body. On time-out
// the request is aborted and fails with a `TimeoutError`, so its text says
// that it ran out of time; an outer signal (a poll restarting or stopping)
// cancels it with the platform's own abort error.

export interface TimedInit extends RequestInit {
  timeoutMs?: number;
}

/** The failure of a request that ran out of time, as `AbortSignal.timeout` names it. */
export const timeoutFailure = (): DOMException => new DOMException('signal timed out', 'TimeoutError');

export async function timedFetch<T>(url: string, init: TimedInit, read: (response: Response) => Promise<T>): Promise<T> {
  const { timeoutMs, signal: outer, ...rest } = init;
  const controller = new AbortController();
  let timedOut = false;
  const abort = () => controller.abort();
  if (outer?.aborted) abort();
  outer?.addEventListener('abort', abort);
  const timer =
    timeoutMs === undefined
      ? undefined
      : setTimeout(() => {
          timedOut = true;
          controller.abort(timeoutFailure());
        }, timeoutMs);
  try {
    const response = await fetch(url, { ...rest, signal: controller.signal });
    return await read(response);
  } catch (failure) {
    // Engines that reject with a plain AbortError whatever the reason still report the time-out.
    throw timedOut ? timeoutFailure() : failure;
  } finally {
    if (timer !== undefined) clearTimeout(timer);
    outer?.removeEventListener('abort', abort);
  }
}

/** Headers for a call: the bearer token when there is one, the JSON type when there is a body. */
export function jsonHeaders(token?: string, withBody = false): Record<string, string> {
  const headers: Record<string, string> = {};
  if (token) headers.Authorization = `Bearer ${token}`;
  if (withBody) headers['Content-Type'] = 'application/json';
  return headers;
}

/** A JSON call's method, headers and body: POST with the body when there is one, GET otherwise. */
export function jsonCall(token?: string, body?: object): Pick<RequestInit, 'method' | 'headers' | 'body'> {
  const withBody = body !== undefined;
  return {
    method: withBody ? 'POST' : 'GET',
    headers: jsonHeaders(token, withBody),
    body: withBody ? JSON.stringify(body) : undefined,
  };
}

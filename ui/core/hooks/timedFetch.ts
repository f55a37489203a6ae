// A fetch with a time limit that also covers reading the body. On time-out
// the request is aborted, so the failure is the platform's own abort error;
// an outer signal (a poll restarting or stopping) cancels it the same way.

export interface TimedInit extends RequestInit {
  timeoutMs?: number;
}

export async function timedFetch<T>(url: string, init: TimedInit, read: (response: Response) => Promise<T>): Promise<T> {
  const { timeoutMs, signal: outer, ...rest } = init;
  const controller = new AbortController();
  const abort = () => controller.abort();
  if (outer?.aborted) abort();
  outer?.addEventListener('abort', abort);
  const timer = timeoutMs === undefined ? undefined : setTimeout(abort, timeoutMs);
  try {
    const response = await fetch(url, { ...rest, signal: controller.signal });
    return await read(response);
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

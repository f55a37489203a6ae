import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { failureText } from '../request';
import { jsonHeaders, timedFetch } from './timedFetch';

/** A fetch whose answer arrives at once but whose body never ends, unless the request is aborted. */
function endlessBody() {
  const fetchMock = vi.fn(async (_url: string, init?: RequestInit) => {
    if (init?.signal?.aborted) throw new DOMException('aborted', 'AbortError');
    return new Response(
      new ReadableStream({
        start(controller) {
          init?.signal?.addEventListener('abort', () => controller.error(new DOMException('aborted', 'AbortError')));
        },
      }),
    );
  });
  vi.stubGlobal('fetch', fetchMock);
  return fetchMock;
}

const settled = <T>(promise: Promise<T>) => {
  const state = { done: false, failure: undefined as unknown };
  promise.then(
    () => (state.done = true),
    (failure: unknown) => Object.assign(state, { done: true, failure }),
  );
  return state;
};

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('timedFetch', () => {
  it('holds its time limit over reading the body as well', async () => {
    endlessBody();
    const outcome = settled(timedFetch('/x', { timeoutMs: 4_000 }, (response) => response.json()));
    await vi.advanceTimersByTimeAsync(3_999);
    expect(outcome.done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(failureText(outcome.failure)).toBe('TimeoutError: signal timed out');
    expect(vi.getTimerCount()).toBe(0);
  });

  it.each([
    ['aborts when the outer signal aborts', false],
    ['aborts at once when the outer signal is already aborted', true],
  ])('%s', async (_, abortedBefore) => {
    const fetchMock = endlessBody();
    const outer = new AbortController();
    if (abortedBefore) outer.abort();
    const outcome = settled(timedFetch('/x', { timeoutMs: 10_000, signal: outer.signal }, (response) => response.text()));
    outer.abort();
    await vi.advanceTimersByTimeAsync(0);
    expect(fetchMock.mock.calls[0][1]?.signal?.aborted).toBe(true);
    expect((outcome.failure as DOMException).name).toBe('AbortError');
    expect(vi.getTimerCount()).toBe(0);
  });

  it('clears its timer when the answer is read, and passes the rest of the request on', async () => {
    const fetchMock = vi.fn(async () => new Response('{"ok":true}'));
    vi.stubGlobal('fetch', fetchMock);
    const answer = await timedFetch('/x', { timeoutMs: 5_000, method: 'POST', body: '{}' }, (response) => response.json());
    expect(answer).toEqual({ ok: true });
    expect(fetchMock.mock.calls[0]).toEqual(['/x', expect.objectContaining({ method: 'POST', body: '{}' })]);
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe('jsonHeaders', () => {
  it.each([
    [undefined, false, {}],
    ['', true, { 'Content-Type': 'application/json' }],
    ['t', false, { Authorization: 'Bearer t' }],
    ['t', true, { Authorization: 'Bearer t', 'Content-Type': 'application/json' }],
  ])('token %j, body %s', (token, withBody, headers) => {
    expect(jsonHeaders(token, withBody)).toEqual(headers);
  });
});

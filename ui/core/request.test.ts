import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { failureText, request } from './request';

function answer(status: number, body?: string) {
  return new Response(body ?? null, { status, headers: { 'Content-Type': 'application/json' } });
}

describe('shared request routine', () => {
  const fetchMock = vi.fn<typeof fetch>();
  beforeEach(() => {
    fetchMock.mockReset();
    vi.stubGlobal('fetch', fetchMock);
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.useRealTimers();
  });

  it('GETs without a body and sends the token', async () => {
    fetchMock.mockResolvedValue(answer(200, '{"ok":true}'));
    await expect(request('/auth/me', 'tok')).resolves.toEqual({ ok: true });
    const [url, init] = fetchMock.mock.calls[0];
    expect(url).toBe('http://127.0.0.1:8787/api/v1/auth/me');
    expect(init?.method).toBe('GET');
    expect(init?.headers).toEqual({ Authorization: 'Bearer tok' });
    expect(init?.body).toBeUndefined();
  });

  it('POSTs a JSON body and sends no token when there is none', async () => {
    fetchMock.mockResolvedValue(answer(200, '{"token":"t"}'));
    await request('/auth/login', '', { login: 'admin' });
    const [, init] = fetchMock.mock.calls[0];
    expect(init?.method).toBe('POST');
    expect(init?.headers).toEqual({ 'Content-Type': 'application/json' });
    expect(init?.body).toBe('{"login":"admin"}');
  });

  it.each([
    ['GET', undefined],
    ['POST', { action: 'read' }],
  ])('answers nothing for a 204 (%s) without reading the body', async (_, body) => {
    const response = answer(204);
    const json = vi.spyOn(response, 'json');
    fetchMock.mockResolvedValue(response);
    await expect(request('/x', 't', body)).resolves.toBeUndefined();
    expect(json).not.toHaveBeenCalled();
  });

  it.each([
    [401, 'Invalid credentials or expired session.'],
    [403, 'Access denied: staff only.'],
    [404, 'API error 404'],
    [500, 'API error 500'],
    [502, 'API error 502'],
  ])('fails a %i with its fixed message and does not read the body', async (status, message) => {
    const response = answer(status, '{"error":"ignored"}');
    const json = vi.spyOn(response, 'json');
    fetchMock.mockResolvedValue(response);
    await expect(request('/auth/login', '', {})).rejects.toThrow(new Error(message));
    expect(json).not.toHaveBeenCalled();
  });

  it('keeps the transport failure as it is', async () => {
    const failure = new TypeError('Load failed');
    fetchMock.mockRejectedValue(failure);
    const caught = await request('/x').catch((e: unknown) => e);
    expect(caught).toBe(failure);
    expect(failureText(caught)).toBe('TypeError: Load failed');
  });

  it("fails with the JSON reader's message on a body that is not JSON", async () => {
    fetchMock.mockResolvedValue(answer(200, 'not json'));
    const caught = (await request('/x').catch((e: unknown) => e)) as Error;
    expect(caught).toBeInstanceOf(SyntaxError);
    let readerMessage = '';
    try {
      JSON.parse('not json');
    } catch (e) {
      readerMessage = (e as Error).message;
    }
    expect(caught.message).toBe(readerMessage);
  });

  it('abandons the request after 10 000 ms', async () => {
    vi.useFakeTimers();
    fetchMock.mockImplementation(
      (_url, init) =>
        new Promise((_resolve, reject) => {
          init?.signal?.addEventListener('abort', () => reject(new DOMException('The operation was aborted.', 'AbortError')));
        }),
    );
    const outcome = request('/x', 't').catch((e: unknown) => e as DOMException);
    await vi.advanceTimersByTimeAsync(9_999);
    expect(fetchMock.mock.calls[0][1]?.signal?.aborted).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(((await outcome) as DOMException).name).toBe('AbortError');
  });
});

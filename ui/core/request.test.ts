import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { apiError, errorOr, failureText, httpStatus, listOf, numberOr, recordOf, request, requestRoutine, textOr, type RoutineOptions } from './request';

function answer(status: number, body?: string, type = 'application/json') {
  return new Response(body ?? null, { status, headers: { 'Content-Type': type } });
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
    expect(((await outcome) as DOMException).name).toBe('TimeoutError');
  });
});

describe('request routines', () => {
  const fetchMock = vi.fn<typeof fetch>();
  beforeEach(() => {
    fetchMock.mockReset();
    vi.stubGlobal('fetch', fetchMock);
  });
  afterEach(() => vi.unstubAllGlobals());

  const outcome = (options: RoutineOptions, reply: Response) => {
    fetchMock.mockResolvedValue(reply);
    return requestRoutine(options)('/x').then(
      (value) => ({ value }),
      (failure: Error) => ({ failure: failure.message }),
    );
  };

  it.each<[string, RoutineOptions, Response, object]>([
    ['json reads a success', { body: 'json', failure: httpStatus }, answer(200, '{"a":1}'), { value: { a: 1 } }],
    ['json fails on a text body', { body: 'json', failure: httpStatus }, answer(200, 'plain', 'text/plain'), { failure: expect.stringMatching(/JSON/) }],
    ['json-when-typed reads a JSON body', { body: 'json-when-typed', failure: httpStatus }, answer(200, '[1]'), { value: [1] }],
    ['json-when-typed skips a text body', { body: 'json-when-typed', failure: httpStatus }, answer(200, 'plain', 'text/plain'), { value: undefined }],
    ['none reads nothing', { body: 'none', failure: httpStatus }, answer(200, 'not json'), { value: undefined }],
    ['a 204 has no body', { body: 'json', failure: httpStatus }, answer(204), { value: undefined }],
    ['"HTTP n" ignores the body', { body: 'json', failure: httpStatus }, answer(500, 'not json'), { failure: 'HTTP 500' }],
    ['the fixed messages', { body: 'json', failure: apiError }, answer(401, '{"error":"x"}'), { failure: 'Invalid credentials or expired session.' }],
    ['the error text of the body', { body: 'json', failure: errorOr(httpStatus) }, answer(409, '{"error":"Taken."}'), { failure: 'Taken.' }],
    ['an empty error text falls back', { body: 'json', failure: errorOr(httpStatus) }, answer(409, '{"error":""}'), { failure: 'HTTP 409' }],
    ['a failure without a JSON body falls back', { body: 'json-when-typed', failure: errorOr(apiError) }, answer(403, '<html>', 'text/html'), { failure: 'Access denied: staff only.' }],
  ])('%s', async (_, options, reply, expected) => {
    expect(await outcome(options, reply)).toEqual(expected);
  });

  it('puts the base before the path and lets a call fix its method', async () => {
    fetchMock.mockResolvedValue(answer(204));
    await requestRoutine({ base: '/staff/players', body: 'none', failure: httpStatus })('/p-1', { token: 't', method: 'POST' });
    const [url, init] = fetchMock.mock.calls[0];
    expect(url).toBe('http://127.0.0.1:8787/api/v1/staff/players/p-1');
    expect(init).toMatchObject({ method: 'POST', headers: { Authorization: 'Bearer t' }, body: undefined });
  });
});

describe('answer readers', () => {
  it.each<[string, unknown, unknown]>([
    ['absent', undefined, []],
    ['null', null, []],
    ['a list of objects', [{ id: 1 }], [{ id: 1 }]],
    ['not a list', 'none', 'The notices are not a list.'],
    ['an entry that is not an object', [{ id: 1 }, 2], 'A notice is not an object.'],
  ])('listOf with %s', (_, value, expected) => {
    const read = () => listOf(value, 'notice');
    if (typeof expected === 'string') expect(read).toThrow(expected);
    else expect(read()).toEqual(expected);
  });

  it.each<[string, unknown]>([
    ['absent', undefined],
    ['null', null],
    ['an object', { 0: { id: 1 } }],
  ])('listOf of a required list refuses %s', (_, value) => {
    expect(() => listOf(value, 'player', { required: true })).toThrow('The players are not a list.');
  });

  it.each<[unknown, unknown]>([
    [7, 7],
    [-1e308, -1e308],
    ['7', '—'],
    [null, '—'],
    [Number.NaN, '—'],
    [Number.POSITIVE_INFINITY, '—'],
  ])('numberOr(%j) gives %j', (value, shown) => {
    expect(numberOr(value, '—')).toBe(shown);
  });

  it.each([null, [], 'x', 3])('recordOf refuses %j', (value) => {
    expect(() => recordOf(value, 'account')).toThrow('The account is not an object.');
  });

  it.each<[unknown, string]>([
    ['cs-CZ', 'cs-CZ'],
    ['', ''],
    [null, '—'],
    [7, '—'],
  ])('textOr(%j) gives %j', (value, shown) => {
    expect(textOr(value, '—')).toBe(shown);
  });
});

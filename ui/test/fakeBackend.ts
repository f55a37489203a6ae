// The page tests' stand-in for the backend, in the words of the end-to-end
// suite's test controls: fail next with a status, hang, unreadable JSON,
// hold and release, down, and the calls made. It replaces `fetch` and
// answers every call under the REST base from the routes it is told, else
// from `usual`.
//
// A route is "METHOD /path" or "/path" (any method); it matches every call
// whose path, query included, starts with that path; a path ending in "$"
// matches only itself.
import { vi } from 'vitest';

const REST_BASE = 'http://127.0.0.1:8787/api/v1';

export interface Call {
  method: string;
  /** The path under the REST base, with its query. */
  path: string;
  headers: Record<string, string>;
  /** The JSON body parsed, when one was sent. */
  body?: unknown;
  signal?: AbortSignal | null;
}

/**
 * An answer: a status (200 unless given) with a JSON body or a raw one, late
 * by `lateBy` ms (deaf to an abort meanwhile), typed JSON unless
 * `contentType` says otherwise; or no answer until aborted
 * ('hang'); or a transport failure ('network').
 */
export type Reply = { status?: number; body?: unknown; raw?: string; lateBy?: number; contentType?: string } | 'hang' | 'network';

type Answer = Reply | ((call: Call) => Reply);

export interface Held {
  /** Lets the held call answer, with `reply` or as it would have. */
  release: (reply?: Reply) => void;
}

interface Override {
  route: string;
  /** Set for a held call: resolves once the test releases it. */
  gate?: Promise<Reply | undefined>;
  reply?: Reply;
}

const NOT_FOUND: Reply = { status: 404, body: { error: 'Not found' } };

export const ok = (body: unknown): Reply => ({ status: 200, body });

function matches(route: string, call: Call): boolean {
  const space = route.indexOf(' ');
  const [method, path] = space < 0 ? [undefined, route] : [route.slice(0, space), route.slice(space + 1)];
  const pathMatches = path.endsWith('$') ? call.path === path.slice(0, -1) : call.path.startsWith(path);
  return (method === undefined || method === call.method) && pathMatches;
}

const abortError = () => new DOMException('The operation was aborted.', 'AbortError');

function respond(reply: Exclude<Reply, 'hang' | 'network'>): Response {
  const status = reply.status ?? 200;
  const text = reply.raw ?? (reply.body === undefined ? null : JSON.stringify(reply.body));
  return new Response(status === 204 ? null : text, { status, headers: { 'Content-Type': reply.contentType ?? 'application/json' } });
}

export function fakeBackend(usual: (call: Call) => Reply = () => NOT_FOUND) {
  const calls: Call[] = [];
  const answers: Array<{ route: string; answer: Answer }> = [];
  const next: Override[] = [];
  let down = false;

  const decide = (call: Call): Reply => {
    if (down) return 'network';
    const found = [...answers].reverse().find((entry) => matches(entry.route, call))?.answer;
    if (found) return typeof found === 'function' ? found(call) : found;
    return usual(call);
  };

  const answerFor = async (call: Call): Promise<Response> => {
    const aborted = new Promise<never>((_, reject) => {
      if (call.signal?.aborted) reject(abortError());
      call.signal?.addEventListener('abort', () => reject(abortError()));
    });
    // Only the replies that wait for it care about an abort.
    aborted.catch(() => undefined);
    // While down, only a held call still waits for its release.
    const index = next.findIndex((entry) => matches(entry.route, call) && (entry.gate !== undefined || !down));
    const override = index < 0 ? undefined : next.splice(index, 1)[0];
    const reply = override?.gate
      ? ((await Promise.race([override.gate, aborted])) ?? decide(call))
      : (override?.reply ?? decide(call));
    if (reply === 'network') throw new TypeError('Failed to fetch');
    if (reply === 'hang') return aborted;
    // The body is written when the answer arrives, so a test may change the data until then.
    if (reply.lateBy) await new Promise((resolve) => setTimeout(resolve, reply.lateBy));
    else await Promise.race([Promise.resolve(), aborted]);
    return respond(reply);
  };

  const fetchStub = async (input: RequestInfo | URL, init: RequestInit = {}): Promise<Response> => {
    const url = String(input);
    if (!url.startsWith(REST_BASE)) throw new TypeError(`Unexpected address ${url}`);
    const call: Call = {
      method: init.method ?? 'GET',
      path: url.slice(REST_BASE.length),
      headers: { ...(init.headers as Record<string, string> | undefined) },
      body: typeof init.body === 'string' ? JSON.parse(init.body) : undefined,
      signal: init.signal,
    };
    calls.push(call);
    return answerFor(call);
  };
  vi.stubGlobal('fetch', vi.fn(fetchStub));

  const made = (route?: string) => (route === undefined ? [...calls] : calls.filter((call) => matches(route, call)));
  const answerNext = (route: string, ...replies: Reply[]) => {
    for (const reply of replies) next.push({ route, reply });
  };

  return {
    /** Every call so far, or those of one route. */
    calls: made,
    count: (route?: string) => made(route).length,
    last: (route?: string) => made(route).at(-1),
    /** From now on, answer the route this way. */
    answer(route: string, answer: Answer) {
      answers.push({ route, answer });
    },
    /** Answer the next calls of the route with these replies, one each, then as before. */
    answerNext,
    /** The next call of the route fails with `status` (and `body`). */
    failNext: (route: string, status: number, body?: unknown) => answerNext(route, { status, body }),
    /** The next call of the route gets no answer until it is aborted. */
    hangNext: (route: string) => answerNext(route, 'hang'),
    /** The next call of the route answers 200 with a body that is not JSON. */
    badJsonNext: (route: string) => answerNext(route, { status: 200, raw: '<html>' }),
    /** The next call of the route waits until the test releases it (or it is aborted). */
    hold(route: string): Held {
      let release!: (reply?: Reply) => void;
      next.push({ route, gate: new Promise((resolve) => (release = resolve)) });
      return { release };
    },
    /** Every call fails as if the network were gone, until `up()`. */
    down() {
      down = true;
    },
    up() {
      down = false;
    },
  };
}

export type FakeBackend = ReturnType<typeof fakeBackend>;

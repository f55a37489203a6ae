// A small stand-in for the backend in the console's page tests. It routes
// by path, answers the core's calls like a healthy backend with a signed-in
// administrator, records every call, and lets a test change an answer, fail
// it, hold it until released, or take the whole backend down.
import { vi } from 'vitest';

const REST_BASE = 'http://127.0.0.1:8787/api/v1';

export const ALL_PERMISSIONS = ['servers.read', 'servers.manage', 'releases.manage', 'users.read', 'roles.manage', 'audit.read'];

export interface Call {
  method: string;
  /** The path under the REST base, with its query. */
  path: string;
  headers: Record<string, string>;
  body?: unknown;
  signal?: AbortSignal | null;
}

/** An answer: a status with a JSON body (or a raw one), or a transport failure. */
export type Reply = { status: number; body?: unknown; raw?: string } | 'network';

type Answer = Reply | ((call: Call) => Reply);

interface Gate {
  path: string;
  release: (reply?: Reply) => void;
  opened: Promise<Reply | undefined>;
}

export interface Held {
  /** Lets the held call answer, with `reply` or the usual answer. */
  release: (reply?: Reply) => void;
}

export type FakeBackend = ReturnType<typeof fakeBackend>;

const ok = (body: unknown): Reply => ({ status: 200, body });

export function fakeBackend() {
  const calls: Call[] = [];
  const answers = new Map<string, Answer>();
  const once = new Map<string, Reply[]>();
  const gates: Gate[] = [];
  let down = false;
  let logins = 0;

  const usual = (call: Call): Reply => {
    switch (call.path) {
      case '/auth/login':
        logins += 1;
        return ok({ token: `token-${logins}` });
      case '/staff/access':
        return ok({ ok: true });
      case '/auth/me':
        return ok({ username: 'admin', roles: ['admin'], email: 'admin@example.net' });
      case '/auth/permissions':
        return ok({ permissions: ALL_PERMISSIONS });
      case '/auth/logout':
        return { status: 204 };
      case '/health':
        return ok({ database: 'connected' });
      case '/staff/overview':
        return ok({ tickets: 2, reports: 3, registered: 150 });
      case '/staff/game/server':
        return ok({ state: 'online', onlinePlayers: 7, maxPlayers: 20, minecraftVersion: '1.21.4' });
      case '/communication?notices=1':
        return ok({ notices: [] });
      default:
        return { status: 404, body: { error: 'Not found' } };
    }
  };

  const decide = (call: Call): Reply => {
    if (down) return 'network';
    const queued = once.get(call.path);
    if (queued?.length) return queued.shift()!;
    const answer = answers.get(call.path);
    if (answer) return typeof answer === 'function' ? answer(call) : answer;
    return usual(call);
  };

  const respond = (reply: Reply): Response => {
    if (reply === 'network') throw new TypeError('Failed to fetch');
    const text = reply.raw ?? (reply.body === undefined ? null : JSON.stringify(reply.body));
    return new Response(reply.status === 204 ? null : text, {
      status: reply.status,
      headers: { 'Content-Type': 'application/json' },
    });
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
    const aborted = new Promise<never>((_, reject) => {
      const fail = () => reject(new DOMException('The operation was aborted.', 'AbortError'));
      if (init.signal?.aborted) fail();
      init.signal?.addEventListener('abort', fail);
    });
    const gateIndex = gates.findIndex((gate) => gate.path === call.path);
    if (gateIndex >= 0) {
      const [gate] = gates.splice(gateIndex, 1);
      const released = await Promise.race([gate.opened, aborted]);
      return respond(released ?? decide(call));
    }
    return respond(await Promise.race([Promise.resolve(decide(call)), aborted]));
  };

  vi.stubGlobal('fetch', vi.fn(fetchStub));

  return {
    /** Every call so far, or those to one path. */
    calls: (path?: string) => (path === undefined ? [...calls] : calls.filter((call) => call.path === path)),
    count: (path: string) => calls.filter((call) => call.path === path).length,
    /** From now on, answer `path` this way. */
    answer(path: string, answer: Answer) {
      answers.set(path, answer);
    },
    /** Answer the next call to `path` this way, then as before. */
    answerNext(path: string, reply: Reply) {
      once.set(path, [...(once.get(path) ?? []), reply]);
    },
    /** The next call to `path` waits until the test releases it (or it is aborted). */
    hold(path: string): Held {
      let release!: (reply?: Reply) => void;
      const opened = new Promise<Reply | undefined>((resolve) => {
        release = resolve;
      });
      gates.push({ path, release, opened });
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

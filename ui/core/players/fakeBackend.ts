// A small stand-in for "/staff/players" in the page tests: it answers from
// the list and accounts it holds, records every call, and lets a test fail
// or hold the next matching call.
import { act } from '@testing-library/preact';
import { vi } from 'vitest';
import type { PlayerAccountAnswer, PlayerListAnswer, PlayerSummary } from './playersApi';

const REST_BASE = 'http://127.0.0.1:8787/api/v1';

export interface Call {
  method: string;
  /** Path under the REST base with its query, e.g. "/staff/players?search=ann". */
  path: string;
  headers: Record<string, string>;
  body?: Record<string, unknown>;
}

export interface Reply {
  status: number;
  /** Sent as JSON; `raw` is sent as it is instead. */
  body?: unknown;
  raw?: string;
}

interface Override {
  method: string;
  path: string;
  reply?: Reply;
  /** Set for a held call: resolves once the test releases it. */
  gate?: Promise<Reply | undefined>;
}

export interface Held {
  /** Answers the held call, with `reply` or with what the backend holds then. */
  release(reply?: Reply): Promise<void>;
}

export function player(id: string, fields: Partial<PlayerSummary> = {}): PlayerSummary {
  return { id, name: id, rank: 'Player', staffRole: 'none', banned: false, joined: '2024-03-05T14:07:09Z', ...fields };
}

export function fakeBackend(list: Partial<PlayerListAnswer> = {}) {
  const state = {
    list: { players: [], canCreate: true, canRevoke: true, canNote: true, ...list } as PlayerListAnswer,
    accounts: {} as Record<string, PlayerAccountAnswer>,
    calls: [] as Call[],
  };
  const overrides: Override[] = [];

  const defaultReply = (method: string, path: string): Reply => {
    if (method === 'POST') return { status: 200, body: { ok: true } };
    if (path.startsWith('/staff/players?')) return { status: 200, body: state.list };
    const account = state.accounts[decodeURIComponent(path.slice('/staff/players/'.length))];
    return account ? { status: 200, body: account } : { status: 404, body: { error: 'No such player account.' } };
  };

  const respond = ({ status, body, raw }: Reply): Response =>
    new Response(raw ?? JSON.stringify(body ?? {}), { status, headers: { 'Content-Type': 'application/json' } });

  const fetchStub = async (input: RequestInfo | URL, init: RequestInit = {}): Promise<Response> => {
    const url = String(input);
    if (!url.startsWith(REST_BASE)) throw new TypeError(`unexpected address ${url}`);
    const method = init.method ?? 'GET';
    const path = url.slice(REST_BASE.length);
    const body = typeof init.body === 'string' ? (JSON.parse(init.body) as Record<string, unknown>) : undefined;
    state.calls.push({ method, path, headers: { ...(init.headers as Record<string, string>) }, body });

    const index = overrides.findIndex((entry) => entry.method === method && path.startsWith(entry.path));
    const override = index < 0 ? undefined : overrides.splice(index, 1)[0];
    const signal = init.signal;
    const aborted = new Promise<never>((_, reject) => {
      const fail = () => reject(new DOMException('The operation was aborted.', 'AbortError'));
      if (signal?.aborted) fail();
      signal?.addEventListener('abort', fail);
    });
    const reply = override?.gate
      ? Promise.race([override.gate, aborted]).then((released) => released ?? defaultReply(method, path))
      : Promise.race([Promise.resolve(override?.reply ?? defaultReply(method, path)), aborted]);
    return respond(await reply);
  };
  vi.stubGlobal('fetch', vi.fn(fetchStub));

  return {
    state,
    /** Answers the next call whose path starts with `path` with `reply`. */
    failNext(method: string, path: string, reply: Reply) {
      overrides.push({ method, path, reply });
    },
    /** Keeps the next matching call waiting until the test releases it. */
    hold(method: string, path: string): Held {
      let open!: (reply: Reply | undefined) => void;
      overrides.push({ method, path, gate: new Promise((resolve) => (open = resolve)) });
      return {
        async release(reply?: Reply) {
          open(reply);
          await act(async () => {
            await vi.advanceTimersByTimeAsync(0);
          });
        },
      };
    },
    calls: (method: string, path: string): Call[] =>
      state.calls.filter((call) => call.method === method && call.path.startsWith(path)),
    listSearches: (): string[] =>
      state.calls
        .filter((call) => call.path.startsWith('/staff/players?'))
        .map((call) => decodeURIComponent(call.path.slice('/staff/players?search='.length))),
  };
}

export type FakeBackend = ReturnType<typeof fakeBackend>;

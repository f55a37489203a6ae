// The players directory's calls to "/staff/players", one function a call,
// each with the answer it reads.
import type { PlayerRecord } from '../punishments/records';
import { isRecord, jsonCall, jsonHeaders, restBase, timedFetch } from '../services';

const TIME_LIMIT_MS = 10_000;

export interface PlayerSummary {
  id: string;
  name: string;
  rank: string;
  staffRole: string;
  banned: boolean;
  /** Registration time, a date-time text. */
  joined: string;
  /** Absent when the staff member may not see it. */
  email?: string;
  minecraftUuid?: string;
  minecraftName?: string;
}

/** Answer of the list call; the three flags say what the staff member may do. */
export interface PlayerListAnswer {
  players: PlayerSummary[];
  canCreate: boolean;
  canRevoke: boolean;
  canNote: boolean;
}

export const NO_PLAYERS: PlayerListAnswer = { players: [], canCreate: false, canRevoke: false, canNote: false };

export type PlayerMetrics = Record<string, unknown>;

/** Answer of the account call. */
export interface PlayerAccountAnswer {
  records?: PlayerRecord[];
  language?: string | null;
  minecraft?: { connection?: string | null } | null;
  metrics?: PlayerMetrics | null;
}

export type RecordKind = 'BAN' | 'MUTE' | 'WARN' | 'NOTE';

export interface NewRecord {
  kind: RecordKind;
  reason: string;
  duration: string;
}

const accountSuffix = (accountId: string): string => `/${encodeURIComponent(accountId)}`;

/**
 * The directory's own request routine. The body is read as JSON for every
 * status; a failed status fails with the answer's `error`, or "HTTP " and
 * the status when it has none.
 */
async function directoryRequest<T>(suffix: string, token: string, body?: object, signal?: AbortSignal): Promise<T> {
  return timedFetch(
    `${restBase()}/staff/players${suffix}`,
    {
      ...jsonCall(token, body),
      timeoutMs: TIME_LIMIT_MS,
      signal,
    },
    async (response) => {
      const answer: unknown = await response.json();
      if (!response.ok) {
        const error = (answer as { error?: unknown } | null)?.error;
        throw new Error(typeof error === 'string' && error !== '' ? error : `HTTP ${response.status}`);
      }
      return answer as T;
    },
  );
}

/** An entry of the list that is not an object makes the whole answer unreadable. */
function checkEntries(list: unknown, what: string): void {
  if (Array.isArray(list) && !list.every(isRecord)) throw new Error(`A ${what} is not an object.`);
}

export async function listPlayers(term: string, token: string, signal?: AbortSignal): Promise<PlayerListAnswer> {
  const answer = await directoryRequest<Partial<PlayerListAnswer> | null>(`?search=${encodeURIComponent(term)}`, token, undefined, signal);
  checkEntries(answer?.players, 'player');
  return {
    players: Array.isArray(answer?.players) ? answer.players : [],
    canCreate: answer?.canCreate === true,
    canRevoke: answer?.canRevoke === true,
    canNote: answer?.canNote === true,
  };
}

export async function fetchAccount(accountId: string, token: string, signal?: AbortSignal): Promise<PlayerAccountAnswer> {
  const answer = await directoryRequest<PlayerAccountAnswer>(accountSuffix(accountId), token, undefined, signal);
  if (!isRecord(answer)) throw new Error('The account is not an object.');
  checkEntries(answer.records, 'record');
  return answer;
}

/** Issues a BAN, MUTE, WARN or NOTE; only success matters. */
export function createRecord(accountId: string, token: string, record: NewRecord): Promise<unknown> {
  return directoryRequest(accountSuffix(accountId), token, { action: 'create', ...record });
}

/** Lifts an active BAN or MUTE; the original record stays. Only success matters. */
export function revokeRecord(accountId: string, token: string, recordId: string, reason: string): Promise<unknown> {
  return directoryRequest(accountSuffix(accountId), token, { action: 'revoke', recordId, reason });
}

/** The career panel's read of the account: only `metrics`, failing with "HTTP " and the status. */
export async function fetchMetrics(accountId: string, token: string, signal?: AbortSignal): Promise<PlayerMetrics | undefined> {
  return timedFetch(
    `${restBase()}/staff/players${accountSuffix(accountId)}`,
    { method: 'GET', headers: jsonHeaders(token), timeoutMs: TIME_LIMIT_MS, signal },
    async (response) => {
      if (!response.ok) throw new Error(`HTTP ${response.status}`);
      const metrics = ((await response.json()) as PlayerAccountAnswer | null)?.metrics;
      return typeof metrics === 'object' && metrics !== null ? metrics : undefined;
    },
  );
}

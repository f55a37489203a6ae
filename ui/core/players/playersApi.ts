// The players directory's calls to "/staff/players", one function a call,
// each with the answer it reads.
import type { PlayerRecord } from '../punishments/records';
import { errorOr, httpStatus, listOf, recordOf, requestRoutine, textOr } from '../services';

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
const directoryCall = requestRoutine({ base: '/staff/players', timeoutMs: TIME_LIMIT_MS, body: 'json', failure: errorOr(httpStatus) });

/** The career panel's read of the account, failing with "HTTP " and the status. */
const metricsCall = requestRoutine({ base: '/staff/players', timeoutMs: TIME_LIMIT_MS, body: 'json', failure: httpStatus });

export async function listPlayers(term: string, token: string, signal?: AbortSignal): Promise<PlayerListAnswer> {
  const answer = await directoryCall<Partial<PlayerListAnswer> | null>(`?search=${encodeURIComponent(term)}`, { token, signal });
  return {
    players: Array.isArray(answer?.players) ? listOf<PlayerSummary>(answer.players, 'player') : [],
    canCreate: answer?.canCreate === true,
    canRevoke: answer?.canRevoke === true,
    canNote: answer?.canNote === true,
  };
}

/** What the directory shows of an open account. */
export interface Account {
  records: PlayerRecord[];
  language: string;
  connection?: string;
}

export const NO_ACCOUNT: Account = { records: [], language: '' };

export async function fetchAccount(accountId: string, token: string, signal?: AbortSignal): Promise<Account> {
  const answer = recordOf<PlayerAccountAnswer>(await directoryCall(accountSuffix(accountId), { token, signal }), 'account');
  return {
    records: Array.isArray(answer.records) ? listOf<PlayerRecord>(answer.records, 'record') : [],
    language: textOr(answer.language, ''),
    connection: textOr(answer.minecraft?.connection, undefined),
  };
}

/** Issues a BAN, MUTE, WARN or NOTE; only success matters. */
export function createRecord(accountId: string, token: string, record: NewRecord): Promise<unknown> {
  return directoryCall(accountSuffix(accountId), { token, body: { action: 'create', ...record } });
}

/** Lifts an active BAN or MUTE; the original record stays. Only success matters. */
export function revokeRecord(accountId: string, token: string, recordId: string, reason: string): Promise<unknown> {
  return directoryCall(accountSuffix(accountId), { token, body: { action: 'revoke', recordId, reason } });
}

/** Only the account's `metrics`, when they are an object. */
export async function fetchMetrics(accountId: string, token: string, signal?: AbortSignal): Promise<PlayerMetrics | undefined> {
  const metrics = (await metricsCall<PlayerAccountAnswer | null>(accountSuffix(accountId), { token, signal }))?.metrics;
  return typeof metrics === 'object' && metrics !== null ? metrics : undefined;
}

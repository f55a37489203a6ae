// The players directory's calls to "/staff/players", one function a call,
// each with the answer it reads.
import { readRecord, type PlayerRecord } from '../punishments/records';
import { errorOr, httpStatus, isRecord, listOf, recordOf, requestRoutine, textOr } from '../services';

const TIME_LIMIT_MS = 10_000;

/** One account of the list; a text field the answer does not give as a text is absent. */
export interface PlayerSummary {
  id: string;
  name?: string;
  rank?: string;
  staffRole?: string;
  banned: boolean;
  /** Registration time, a date-time text. */
  joined?: string;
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

/** The list draws no more accounts than its count line announces. */
export const MAX_LISTED_PLAYERS = 200;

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

function readPlayer(entry: Record<string, unknown>): PlayerSummary {
  const text = (field: string) => textOr(entry[field], undefined);
  return {
    id: textOr(entry.id, ''),
    name: text('name'),
    rank: text('rank'),
    staffRole: text('staffRole'),
    banned: entry.banned === true,
    joined: text('joined'),
    email: text('email'),
    minecraftUuid: text('minecraftUuid'),
    minecraftName: text('minecraftName'),
  };
}

/** The list answer as sent; one whose `players` is not a list of objects fails. */
export function readPlayerList(sent: unknown): PlayerListAnswer {
  const answer = recordOf(sent, 'list answer');
  const players = listOf<Record<string, unknown>>(answer.players, 'player', { required: true });
  return {
    players: players.slice(0, MAX_LISTED_PLAYERS).map(readPlayer),
    canCreate: answer.canCreate === true,
    canRevoke: answer.canRevoke === true,
    canNote: answer.canNote === true,
  };
}

export async function listPlayers(term: string, token: string, signal?: AbortSignal): Promise<PlayerListAnswer> {
  return readPlayerList(await directoryCall(`?search=${encodeURIComponent(term)}`, { token, signal }));
}

/** What the directory shows of an open account. */
export interface Account {
  records: PlayerRecord[];
  language: string;
  connection?: string;
}

export const NO_ACCOUNT: Account = { records: [], language: '' };

/** The account answer as sent; one that is not an object, or whose records are not a list of objects, fails. */
export function readAccount(sent: unknown): Account {
  const answer = recordOf(sent, 'account');
  const { minecraft } = answer;
  return {
    records: listOf<Record<string, unknown>>(answer.records, 'record').map(readRecord),
    language: textOr(answer.language, ''),
    connection: isRecord(minecraft) ? textOr(minecraft.connection, undefined) : undefined,
  };
}

export async function fetchAccount(accountId: string, token: string, signal?: AbortSignal): Promise<Account> {
  return readAccount(await directoryCall(accountSuffix(accountId), { token, signal }));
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
export function readMetrics(sent: unknown): PlayerMetrics | undefined {
  const metrics = isRecord(sent) ? sent.metrics : undefined;
  return isRecord(metrics) ? metrics : undefined;
}

export async function fetchMetrics(accountId: string, token: string, signal?: AbortSignal): Promise<PlayerMetrics | undefined> {
  return readMetrics(await metricsCall(accountSuffix(accountId), { token, signal }));
}

// The game-server calls under "/staff/game/servers". Every call of the
// servers screens (and of the console that the detail page hosts) goes
// through `serverRequest`, each with its own time limit.
import { errorOr, listOf, recordOf, requestRoutine, textOr } from '../../core/services';

export const POLL_INTERVAL_MS = 4_000;
export const READ_TIME_LIMIT_MS = 5_000;
export const SEND_TIME_LIMIT_MS = 7_000;

export type ServerKind = 'auth' | 'lobby' | 'survival' | 'custom';
export type Lifecycle = 'creating' | 'starting' | 'running' | 'stopping' | 'stopped' | 'failed';
export type ServerAction = 'start' | 'restart' | 'stop' | 'create';

export interface ConnectedPlayer {
  name: string;
  uuid: string;
}

export interface PlayerEvent {
  time: string;
  playerName: string;
  kind: string;
}

/** One game-server instance as the backend reports it. */
export interface ServerRecord {
  id: string;
  name: string;
  kind: string;
  host: string;
  port: number;
  state: string;
  statusSource?: string | null;
  lifecycle?: string | null;
  provisioned?: boolean;
  pendingAction?: string | null;
  failure?: string | null;
  onlinePlayers?: number | null;
  maxPlayers?: number | null;
  players?: ConnectedPlayer[] | null;
  events?: PlayerEvent[] | null;
  logs?: string[] | null;
  minecraftVersion?: string | null;
  fabricVersion?: string | null;
  bridgeVersion?: string | null;
  lastHeartbeat?: string | null;
  cpuPercent?: number | null;
  ramBytes?: number | null;
  heapUsedMb?: number | null;
  heapMaxMb?: number | null;
  ramLimitBytes?: number | null;
  diskBytes?: number | string | null;
  downloadBps?: number | null;
  uploadBps?: number | null;
  uptimeSeconds?: number | null;
  canManage?: boolean;
  canAccessFiles?: boolean;
  canReadLogs?: boolean;
  fullConsole?: boolean;
}

export interface Directory {
  servers: ServerRecord[];
  canManage: boolean;
}

export interface NewServer {
  name: string;
  id: string;
  kind: ServerKind;
  memoryMb: 768 | 1024;
  maxPlayers: number;
  acceptEula: true;
}

export interface ServerCall {
  token: string;
  timeoutMs: number;
  signal?: AbortSignal;
  /** Sent as JSON; the method is then POST, otherwise GET. */
  body?: object;
}

/** A request of this family: the suffix under "/staff/game/servers" and the call. */
export type ServerRequest = <T = unknown>(suffix: string, call: ServerCall) => Promise<T | undefined>;

const SERVER_REQUEST_FAILED = { readsBody: false, text: () => 'Server request failed' };

/** The body is read as JSON whatever the status; a failed status reads its `error`. */
export const serverRequest: ServerRequest = (suffix, { token, timeoutMs, signal, body }) =>
  requestRoutine({ base: '/staff/game/servers', timeoutMs, body: 'json', failure: errorOr(SERVER_REQUEST_FAILED) })(suffix, {
    token,
    body,
    signal,
  });

/** The path suffix of one instance. */
export const instanceSuffix = (key: string): string => `/${encodeURIComponent(key)}`;

export async function loadDirectory(token: string, signal: AbortSignal): Promise<Directory> {
  const answer = recordOf(await serverRequest('', { token, timeoutMs: READ_TIME_LIMIT_MS, signal }), 'directory');
  return { servers: listOf<ServerRecord>(answer.servers, 'server'), canManage: answer.canManage === true };
}

export async function loadServer(suffix: string, token: string, signal: AbortSignal): Promise<ServerRecord> {
  return recordOf<ServerRecord>(await serverRequest(suffix, { token, timeoutMs: READ_TIME_LIMIT_MS, signal }), 'server');
}

/** Creates an instance; resolves to the new instance's key. */
export async function createServer(server: NewServer, token: string, signal: AbortSignal): Promise<string> {
  const answer = recordOf(await serverRequest('', { token, timeoutMs: SEND_TIME_LIMIT_MS, signal, body: server }), 'answer');
  return textOr(answer.id, server.id);
}

export async function sendAction(key: string, action: ServerAction, token: string, signal: AbortSignal): Promise<void> {
  await serverRequest(`${instanceSuffix(key)}/actions`, { token, timeoutMs: SEND_TIME_LIMIT_MS, signal, body: { action } });
}

/** The failure's own text, or `otherwise` when it has none. */
export function messageOf(failure: unknown, otherwise: string): string {
  const message = failure instanceof Error ? failure.message : typeof failure === 'string' ? failure : '';
  return message !== '' ? message : otherwise;
}

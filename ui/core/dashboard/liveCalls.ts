// The three direct requests behind the frame's live status. Their failures
// are never shown; they only turn into the connection state or the
// unavailable Game-server status.
import { httpStatus, recordOf, requestRoutine } from '../request';
import type { GameServerStatus, OverviewRecord } from './status';

export const DASHBOARD_TIME_LIMIT_MS = 4_000;
export const GAME_SERVER_TIME_LIMIT_MS = 5_000;

/** The answer of "/health". */
interface HealthAnswer {
  database?: string;
}

const dashboardCall = requestRoutine({ timeoutMs: DASHBOARD_TIME_LIMIT_MS, body: 'json', failure: httpStatus });
const gameServerCall = requestRoutine({ timeoutMs: GAME_SERVER_TIME_LIMIT_MS, body: 'json', failure: httpStatus });

/** Succeeds only when the backend answers with success and a connected database. */
export async function checkHealth(signal: AbortSignal): Promise<void> {
  const answer = await dashboardCall('/health', { signal });
  if (recordOf<HealthAnswer>(answer, 'health').database !== 'connected') throw new Error('Backend not healthy');
}

export async function readOverview(token: string, signal: AbortSignal): Promise<OverviewRecord> {
  return recordOf(await dashboardCall('/staff/overview', { token, signal }), 'overview');
}

export async function readGameServer(token: string, signal: AbortSignal): Promise<GameServerStatus> {
  return recordOf(await gameServerCall('/staff/game/server', { token, signal }), 'server status');
}

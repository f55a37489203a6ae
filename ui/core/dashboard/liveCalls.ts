// The three direct requests behind the frame's live status. Their failures
// are never shown; they only turn into the connection state or the
// unavailable Game-server status.
import { jsonHeaders, timedFetch } from '../hooks/timedFetch';
import { isRecord } from '../request';
import { restBase } from '../services';
import type { GameServerStatus, OverviewRecord } from './status';

export const DASHBOARD_TIME_LIMIT_MS = 4_000;
export const GAME_SERVER_TIME_LIMIT_MS = 5_000;

/** The answer of "/health". */
interface HealthAnswer {
  database?: string;
}

/** Succeeds only when the backend answers with success and a connected database. */
export function checkHealth(signal: AbortSignal): Promise<void> {
  return timedFetch(`${restBase()}/health`, { timeoutMs: DASHBOARD_TIME_LIMIT_MS, signal }, async (response) => {
    const answer = (await response.json()) as HealthAnswer | null;
    if (!response.ok || !isRecord(answer) || answer.database !== 'connected') throw new Error('Backend not healthy');
  });
}

export function readOverview(token: string, signal: AbortSignal): Promise<OverviewRecord> {
  return timedFetch(
    `${restBase()}/staff/overview`,
    { headers: jsonHeaders(token), timeoutMs: DASHBOARD_TIME_LIMIT_MS, signal },
    async (response) => {
      if (!response.ok) throw new Error(`HTTP ${response.status}`);
      const answer: unknown = await response.json();
      if (!isRecord(answer)) throw new Error('The overview is not an object.');
      return answer as OverviewRecord;
    },
  );
}

export function readGameServer(token: string, signal: AbortSignal): Promise<GameServerStatus> {
  return timedFetch(
    `${restBase()}/staff/game/server`,
    { headers: jsonHeaders(token), timeoutMs: GAME_SERVER_TIME_LIMIT_MS, signal },
    async (response) => {
      if (!response.ok) throw new Error(`HTTP ${response.status}`);
      const answer: unknown = await response.json();
      if (!isRecord(answer)) throw new Error('The server status is not an object.');
      return answer as GameServerStatus;
    },
  );
}

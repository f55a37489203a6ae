// The frame's two background polls. Both restart on a new token or a press
// of Refresh; a run that has been stopped never changes what is shown.
import { useResource } from '../hooks/useResource';
import { checkHealth, readGameServer, readOverview } from './liveCalls';
import { UNAVAILABLE_STATUS, type GameServerStatus, type LiveStatus } from './status';

export const DASHBOARD_INTERVAL_MS = 5_000;
export const GAME_SERVER_INTERVAL_MS = 10_000;

/**
 * "/health" then "/staff/overview", at once and every 5 000 ms, a tick
 * skipped while the previous cycle runs. After a restart the connection
 * state and the record keep their values until the new cycle ends.
 */
export function useDashboardPoll(token: string, refresh: number): LiveStatus {
  return useResource<LiveStatus>(
    async (signal) => {
      await checkHealth(signal);
      return { connection: 'connected', overview: await readOverview(token, signal) };
    },
    DASHBOARD_INTERVAL_MS,
    [token, refresh],
    { initial: { connection: 'unknown' }, failed: () => ({ connection: 'disconnected' }) },
  ).data;
}

/**
 * "/staff/game/server" at once and every 10 000 ms while `enabled`. Any
 * change of the inputs cancels the fetch in flight and shows the unavailable
 * value until the restarted poll has an answer.
 */
export function useGameServerStatus(token: string, enabled: boolean, refresh: number): GameServerStatus {
  return useResource((signal) => readGameServer(token, signal), GAME_SERVER_INTERVAL_MS, [token, refresh], {
    initial: UNAVAILABLE_STATUS,
    enabled,
    resetOnRestart: true,
    failed: () => UNAVAILABLE_STATUS,
  }).data;
}

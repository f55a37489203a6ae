// The frame's two background polls. Both restart on a new token or a press
// of Refresh; a run that has been stopped never changes what is shown.
import { useState } from 'preact/hooks';
import { usePoll } from '../hooks/usePoll';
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
  const [live, setLive] = useState<LiveStatus>({ connection: 'unknown' });
  usePoll(
    async (signal) => {
      let next: LiveStatus;
      try {
        await checkHealth(signal);
        next = { connection: 'connected', overview: await readOverview(token, signal) };
      } catch {
        next = { connection: 'disconnected' };
      }
      if (!signal.aborted) setLive(next);
    },
    DASHBOARD_INTERVAL_MS,
    [token, refresh],
  );
  return live;
}

/**
 * "/staff/game/server" at once and every 10 000 ms while `enabled`. Any
 * change of the inputs cancels the fetch in flight and shows the unavailable
 * value until the restarted poll has an answer.
 */
export function useGameServerStatus(token: string, enabled: boolean, refresh: number): GameServerStatus {
  const inputs = `${enabled}|${refresh}|${token}`;
  const [answer, setAnswer] = useState<{ inputs: string; status: GameServerStatus }>();
  usePoll(
    async (signal) => {
      let status: GameServerStatus;
      try {
        status = await readGameServer(token, signal);
      } catch {
        status = UNAVAILABLE_STATUS;
      }
      if (!signal.aborted) setAnswer({ inputs, status });
    },
    GAME_SERVER_INTERVAL_MS,
    [token, refresh],
    { enabled },
  );
  return enabled && answer?.inputs === inputs ? answer.status : UNAVAILABLE_STATUS;
}

/**
 * The Game-server status: the answer object of "/staff/game/server", taken
 * whole, or the console-made value `{ state: 'unavailable' }`. A `state`
 * other than "online" or "offline" counts as unavailable.
 */
export interface GameServerStatus {
  state: string;
  onlinePlayers?: number;
  maxPlayers?: number;
  minecraftVersion?: string;
  [field: string]: unknown;
}

/** What the console holds while it has no status from the backend. */
export const UNAVAILABLE_STATUS: GameServerStatus = Object.freeze({ state: 'unavailable' });

/** The note under the two server tiles. */
export function gameServerLabel(status: GameServerStatus): string {
  if (status.state === 'online') return 'Online';
  if (status.state === 'offline') return 'Offline';
  return 'Status unavailable';
}

/** The answer object of "/staff/overview"; absent while the backend is not answering. */
export interface OverviewRecord {
  tickets?: number;
  reports?: number;
  registered?: number;
  [field: string]: unknown;
}

export type ConnectionState = 'unknown' | 'connected' | 'disconnected';

export const CONNECTION_LABELS: Record<ConnectionState, string> = {
  unknown: 'Checking API…',
  connected: 'API connected',
  disconnected: 'API disconnected',
};

/** The live status the frame keeps and hands to the sidebar, footer, Settings and dashboard. */
export interface LiveStatus {
  connection: ConnectionState;
  overview?: OverviewRecord;
}

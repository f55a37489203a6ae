import { ArrowUpRight, Flag, Server, Ticket, Users, type LucideIcon } from 'lucide-preact';
import { LazyView } from '../frame/LazyView';
import { memoized } from '../hooks/memoized';
import { gameServerLabel, type GameServerStatus, type OverviewRecord } from './status';

const NO_VALUE = '—';

/** A count as plain digits, without grouping, or "—" when it is missing. */
const count = (value: unknown): string => (typeof value === 'number' ? String(value) : NO_VALUE);

interface Tile {
  label: string;
  Icon: LucideIcon;
  value: string;
  note: string;
}

function tiles(server: GameServerStatus, overview: OverviewRecord | undefined): Tile[] {
  const serverNote = gameServerLabel(server);
  const online = server.state === 'online';
  const activeServers = online ? '1' : server.state === 'offline' ? '0' : NO_VALUE;
  return [
    { label: 'Online players', Icon: Users, value: online ? count(server.onlinePlayers) : NO_VALUE, note: serverNote },
    { label: 'Active servers', Icon: Server, value: activeServers, note: serverNote },
    { label: 'Open tickets', Icon: Ticket, value: count(overview?.tickets), note: 'Live open cases' },
    { label: 'Pending reports', Icon: Flag, value: count(overview?.reports), note: 'Live unresolved reports' },
    { label: 'Registered accounts', Icon: Users, value: count(overview?.registered), note: 'Core API' },
  ];
}

/** The "Player activity" panel; the Analytics page shows it alone. */
export function PlayerActivityPanel() {
  return (
    <section class="panel">
      <div class="panel-heading">
        <div>
          <h2>Player activity</h2>
          <p>No live game data available.</p>
        </div>
      </div>
    </section>
  );
}

interface DashboardProps {
  server: GameServerStatus;
  overview: OverviewRecord | undefined;
  /** The arrow of "Recent activity": opens `Logs`, keeping the filter text. */
  onOpenLogs: () => void;
}

export const Dashboard = memoized(function Dashboard({ server, overview, onOpenLogs }: DashboardProps) {
  return (
    <>
      <div class="metrics">
        {tiles(server, overview).map(({ label, Icon, value, note }) => (
          <div class="metric" key={label}>
            <div class="metric-label">
              <Icon size={17} aria-hidden="true" />
              {label}
            </div>
            <strong>{value}</strong>
            <small>{note}</small>
          </div>
        ))}
      </div>
      <div class="middle-grid">
        <PlayerActivityPanel />
        <section class="panel">
          <div class="panel-heading">
            <div>
              <h2>Recent activity</h2>
              <p>Game event stream not connected.</p>
            </div>
            <button type="button" class="icon-button" aria-label="Open Logs" title="Open Logs" onClick={onOpenLogs}>
              <ArrowUpRight size={16} aria-hidden="true" />
            </button>
          </div>
        </section>
      </div>
      <LazyView name="Infrastructure" inputs={{ mode: 'overview', server }} loading="none" />
    </>
  );
});

// Which view each page shows, and with which inputs: the module host
// contract. Pages whose view lives in its own chunk go through the loader;
// one whose module does not exist yet shows nothing below its heading.
import { Dashboard, PlayerActivityPanel } from '../dashboard/Dashboard';
import type { GameServerStatus, LiveStatus } from '../dashboard/status';
import { Players } from '../players/Players';
import { LazyView, type LoadingLook } from './LazyView';
import type { HostInputs, ViewName } from './moduleLoader';
import type { ModuleName } from './navigation';
import { SettingsPage } from './SettingsPage';

export interface HostState {
  query: string;
  refresh: number;
  server: GameServerStatus;
  live: LiveStatus;
}

interface HostedPage {
  view: ViewName;
  inputs: (host: HostState) => HostInputs;
  loading: LoadingLook;
}

const STAFF = (): HostInputs => ({ staff: true });
const NONE = (): HostInputs => ({});

const hostedPages: Partial<Record<ModuleName, HostedPage>> = {
  Servers: { view: 'Infrastructure', inputs: ({ server }) => ({ mode: 'servers', server }), loading: 'line' },
  Logs: { view: 'Infrastructure', inputs: ({ server }) => ({ mode: 'logs', server }), loading: 'line' },
  Releases: { view: 'Releases', inputs: ({ query, refresh }) => ({ query, refresh }), loading: 'plain' },
  Ticket: { view: 'Tickets', inputs: STAFF, loading: 'line' },
  Reports: { view: 'Reports', inputs: STAFF, loading: 'line' },
  Recruitments: { view: 'Recruitment', inputs: STAFF, loading: 'line' },
  Users: { view: 'Staff', inputs: NONE, loading: 'line' },
  Boards: { view: 'Boards', inputs: NONE, loading: 'line' },
  News: { view: 'News', inputs: STAFF, loading: 'line' },
  Chat: { view: 'Chat', inputs: NONE, loading: 'plain' },
};

interface PageViewProps {
  page: ModuleName;
  host: HostState;
  onOpenLogs: () => void;
}

export function PageView({ page, host, onOpenLogs }: PageViewProps) {
  switch (page) {
    case 'Dashboard':
      return <Dashboard server={host.server} overview={host.live.overview} onOpenLogs={onOpenLogs} />;
    case 'Analytics':
      return <PlayerActivityPanel />;
    case 'Players':
      return <Players query={host.query} />;
    case 'Settings':
      return <SettingsPage connection={host.live.connection} />;
  }
  const hosted = hostedPages[page];
  return hosted ? <LazyView name={hosted.view} inputs={hosted.inputs(host)} loading={hosted.loading} /> : null;
}

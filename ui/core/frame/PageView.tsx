// Which view each page shows, and with which inputs: the module host
// contract. Pages whose view lives in its own chunk go through the loader;
// one whose module does not exist yet shows nothing below its heading.
import type { VNode } from 'preact';
import { Dashboard, PlayerActivityPanel } from '../dashboard/Dashboard';
import type { GameServerStatus, LiveStatus } from '../dashboard/status';
import { memoized } from '../hooks/memoized';
import { Players } from '../players/Players';
import { ErrorBoundary } from './ErrorBoundary';
import { LazyView, type LoadingLook } from './LazyView';
import type { InputsOf, ViewName } from './moduleLoader';
import type { ModuleName } from './navigation';
import { SettingsPage } from './SettingsPage';

export interface HostState {
  query: string;
  refresh: number;
  server: GameServerStatus;
  live: LiveStatus;
}

type HostedPage = (host: HostState) => VNode;

/** A page whose view lives in its own chunk, given the inputs that view takes. */
function hosted<Name extends ViewName>(
  view: Name,
  inputs: (host: HostState) => NoInfer<InputsOf<Name>>,
  loading: LoadingLook,
): HostedPage {
  return (host) => <LazyView name={view} inputs={inputs(host)} loading={loading} />;
}

const STAFF = () => ({ staff: true }) as const;
const NONE = () => ({});

const hostedPages: Partial<Record<ModuleName, HostedPage>> = {
  Servers: hosted('Infrastructure', ({ server }) => ({ mode: 'servers', server }), 'line'),
  Logs: hosted('Infrastructure', ({ server }) => ({ mode: 'logs', server }), 'line'),
  Releases: hosted('Releases', ({ query, refresh }) => ({ query, refresh }), 'plain'),
  Ticket: hosted('Tickets', STAFF, 'line'),
  Reports: hosted('Reports', STAFF, 'line'),
  Recruitments: hosted('Recruitment', STAFF, 'line'),
  Users: hosted('Staff', NONE, 'line'),
  Boards: hosted('Boards', NONE, 'line'),
  News: hosted('News', STAFF, 'line'),
  Chat: hosted('Chat', NONE, 'plain'),
};

interface PageViewProps {
  page: ModuleName;
  host: HostState;
  onOpenLogs: () => void;
}

/**
 * The page's view; one that throws while drawing shows its failure instead,
 * until Refresh is pressed. Drawn again only when the host's state changes.
 */
export const PageView = memoized(function PageView(props: PageViewProps) {
  return (
    <ErrorBoundary retryOn={props.host.refresh}>
      <PageContent {...props} />
    </ErrorBoundary>
  );
});

function PageContent({ page, host, onOpenLogs }: PageViewProps) {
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
  return hostedPages[page]?.(host) ?? null;
}

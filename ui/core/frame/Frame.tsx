import { RefreshCw } from 'lucide-preact';
import { useEffect, useState } from 'preact/hooks';
import { useDashboardPoll, useGameServerStatus } from '../dashboard/useLiveStatus';
import { hasPermission, useSession } from '../session/SessionContext';
import { Footer } from './Footer';
import { prefetchFrameViews } from './moduleLoader';
import { describeModule, type ModuleName } from './navigation';
import { PageView } from './PageView';
import { Sidebar } from './Sidebar';
import { TopBar } from './TopBar';
import { useToast } from './useToast';

export const HELP_UNAVAILABLE = 'Documentation is not available yet.';

/**
 * The console frame of a signed-in staff member. It owns the navigation
 * state and the two live-status polls, and shows one page at a time; a page
 * change destroys the previous page's view.
 */
export function Frame() {
  const { token, profile } = useSession();
  const [current, setCurrent] = useState<ModuleName>('Dashboard');
  const [filter, setFilter] = useState('');
  const [refresh, setRefresh] = useState(0);
  const [toast, showToast] = useToast();
  const live = useDashboardPoll(token, refresh);
  const server = useGameServerStatus(token, hasPermission(profile, 'servers.read'), refresh);

  useEffect(prefetchFrameViews, []);

  if (!profile) return null;

  const fromSidebar = (name: ModuleName) => {
    setCurrent(name);
    setFilter('');
  };

  const page = (
    <PageView
      key={current}
      page={current}
      host={{ query: filter, refresh, server, live }}
      onOpenLogs={() => setCurrent('Logs')}
    />
  );

  return (
    <div class="application">
      <Sidebar
        profile={profile}
        current={current}
        overview={live.overview}
        onEntry={fromSidebar}
        onAccountSettings={() => setCurrent('Settings')}
        onHelp={() => showToast(HELP_UNAVAILABLE)}
      />
      <main>
        <TopBar current={current} filter={filter} onFilter={setFilter} onOpen={setCurrent} />
        {current === 'Chat' ? (
          <div class="chat-page">{page}</div>
        ) : (
          <section class="content">
            <div class="page-heading">
              <div>
                <h1>{current}</h1>
                <p>{describeModule(current)}</p>
              </div>
              <button type="button" class="secondary" onClick={() => setRefresh((count) => count + 1)}>
                <RefreshCw size={14} aria-hidden="true" />
                Refresh
              </button>
            </div>
            {page}
          </section>
        )}
        <Footer connection={live.connection} />
      </main>
      {toast && (
        <div class="toast" role="status">
          {toast}
        </div>
      )}
    </div>
  );
}

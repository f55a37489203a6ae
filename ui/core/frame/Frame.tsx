import { RefreshCw } from 'lucide-preact';
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { useDashboardPoll, useGameServerStatus } from '../dashboard/useLiveStatus';
import { focusTarget } from '../focus/focus';
import { KeyboardAids } from '../palette/KeyboardAids';
import { hasPermission, useSession } from '../session/SessionContext';
import { Footer } from './Footer';
import { OpenPlayerContext, PlayerToOpenContext } from './openPlayer';
import { ServerDirectoryContext, ServerToOpenContext, type KnownServer } from './openServer';
import { prefetchFrameViews } from './moduleLoader';
import { describeModule, type ModuleName } from './navigation';
import { PageView } from './PageView';
import { Sidebar } from './Sidebar';
import { TopBar } from './TopBar';
import { useToast } from './useToast';

export const HELP_UNAVAILABLE = 'Documentation is not available yet.';
export const CONTENT_ID = 'content';

/**
 * The console frame of a signed-in staff member. It owns the navigation
 * state and the two live-status polls, and shows one page at a time; a page
 * change destroys the previous page's view. Its parts are memoized and are
 * handed values and handlers that stay the same objects while nothing
 * changes, so a poll answer redraws only the parts that show what it changed.
 */
export function Frame() {
  const { token, profile } = useSession();
  const [current, setCurrent] = useState<ModuleName>('Dashboard');
  const [filter, setFilter] = useState('');
  const [playerToOpen, setPlayerToOpen] = useState('');
  const [serverToOpen, setServerToOpen] = useState('');
  // Counts the jumps to a player or server, each of which draws its page afresh, even the page shown.
  const [jumps, setJumps] = useState(0);
  const knownServers = useRef<readonly KnownServer[]>([]);
  const [refresh, setRefresh] = useState(0);
  const [toast, showToast] = useToast();
  const live = useDashboardPoll(token, refresh);
  const server = useGameServerStatus(token, hasPermission(profile, 'servers.read'), refresh);

  useEffect(prefetchFrameViews, []);

  const open = useCallback((name: ModuleName) => {
    setCurrent(name);
    setPlayerToOpen('');
    setServerToOpen('');
  }, []);
  const fromSidebar = useCallback(
    (name: ModuleName) => {
      open(name);
      setFilter('');
    },
    [open],
  );
  const openSettings = useCallback(() => open('Settings'), [open]);
  const openLogs = useCallback(() => open('Logs'), [open]);
  // The player's name in the top-bar filter, which the Players page searches, and its account opened.
  const openPlayer = useCallback((name: string) => {
    setCurrent('Players');
    setFilter(name);
    setPlayerToOpen(name);
    setJumps((count) => count + 1);
  }, []);
  const openServer = useCallback((id: string) => {
    open('Servers');
    setServerToOpen(id);
    setJumps((count) => count + 1);
  }, [open]);
  const publishServers = useCallback((servers: readonly KnownServer[]) => {
    knownServers.current = servers;
  }, []);
  const reload = useCallback(() => setRefresh((count) => count + 1), []);
  const logout = profile?.logout;
  const paletteActions = useMemo(
    () => ({
      openPage: fromSidebar,
      openPlayer,
      openServer,
      refresh: reload,
      openChat: () => open('Chat'),
      signOut: () => logout?.(),
    }),
    [fromSidebar, openPlayer, openServer, reload, open, logout],
  );
  const showHelp = useCallback(() => showToast(HELP_UNAVAILABLE), [showToast]);
  const host = useMemo(() => ({ query: filter, refresh, server, live }), [filter, refresh, server, live]);

  // A session begins on the page heading, so that the next Tab goes on into the page.
  const heading = useRef<HTMLHeadingElement>(null);
  useLayoutEffect(() => {
    if (heading.current) focusTarget(heading.current);
  }, []);

  const focusPage = useCallback(() => {
    const target = heading.current ?? document.getElementById(CONTENT_ID);
    if (target) focusTarget(target);
  }, []);
  const skipToContent = (event: Event) => {
    event.preventDefault();
    focusPage();
  };

  if (!profile) return null;

  const page = (
    <OpenPlayerContext.Provider value={openPlayer}>
      <PlayerToOpenContext.Provider value={playerToOpen}>
        <ServerDirectoryContext.Provider value={publishServers}>
          <ServerToOpenContext.Provider value={serverToOpen}>
            <PageView key={`${current} ${jumps}`} page={current} host={host} onOpenLogs={openLogs} />
          </ServerToOpenContext.Provider>
        </ServerDirectoryContext.Provider>
      </PlayerToOpenContext.Provider>
    </OpenPlayerContext.Provider>
  );

  return (
    <div class="application">
      <a class="skip-link" href={`#${CONTENT_ID}`} onClick={skipToContent}>
        Skip to content
      </a>
      <Sidebar
        profile={profile}
        current={current}
        overview={live.overview}
        onEntry={fromSidebar}
        onAccountSettings={openSettings}
        onHelp={showHelp}
      />
      <main>
        <TopBar current={current} filter={filter} onFilter={setFilter} onOpen={open} />
        {current === 'Chat' ? (
          <div class="chat-page" id={CONTENT_ID} tabIndex={-1}>
            {page}
          </div>
        ) : (
          <section class="content" id={CONTENT_ID}>
            <div class="page-heading">
              <div>
                <h1 ref={heading} tabIndex={-1}>
                  {current}
                </h1>
                <p>{describeModule(current)}</p>
              </div>
              <button type="button" class="secondary" onClick={reload}>
                <RefreshCw size={14} aria-hidden="true" />
                Refresh
              </button>
            </div>
            {page}
          </section>
        )}
        <Footer connection={live.connection} />
      </main>
      <KeyboardAids profile={profile} servers={knownServers} actions={paletteActions} onLanded={focusPage} />
      {/* The live region stays while empty, so that each new text is announced. */}
      <div class="toast-region" role="status">
        {toast ? <div class="toast">{toast}</div> : null}
      </div>
    </div>
  );
}

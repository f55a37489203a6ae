// The game servers of the last directory the Servers page read, which the
// frame keeps for the session so that the command palette can offer them
// without a request of its own, and the server whose page the palette asks
// the Servers page to open.
import { createContext } from 'preact';
import { useContext, useEffect } from 'preact/hooks';

export interface KnownServer {
  id: string;
  name: string;
}

/** Where a directory answer is handed to the frame. */
export const ServerDirectoryContext = createContext<(servers: readonly KnownServer[]) => void>(() => undefined);

/** Hands the frame the servers of each directory answer read. */
export function usePublishServers(servers: readonly KnownServer[] | undefined): void {
  const publish = useContext(ServerDirectoryContext);
  useEffect(() => {
    if (servers) publish(servers.map(({ id, name }) => ({ id, name })));
  }, [servers]);
}

/** The key of the server whose page the Servers page opens on; empty for its directory. */
export const ServerToOpenContext = createContext('');

export const useServerToOpen = (): string => useContext(ServerToOpenContext);

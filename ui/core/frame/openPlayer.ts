// "Open this player in Players" for views outside the players directory: the
// frame provides it, a view asks for it through the core services, and the
// Players page it opens reads the name whose account to open.
import { createContext } from 'preact';
import { useContext } from 'preact/hooks';

export const OpenPlayerContext = createContext<(name: string) => void>(() => undefined);

/** Opens the Players page on the player of this name. */
export const useOpenPlayer = (): ((name: string) => void) => useContext(OpenPlayerContext);

/** The name of the player whose account the Players page opens once its list shows it; empty for none. */
export const PlayerToOpenContext = createContext('');

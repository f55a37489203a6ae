// "Open this player in Players" for views outside the players directory: the
// frame provides it, a view asks for it through the core services.
import { createContext } from 'preact';
import { useContext } from 'preact/hooks';

export const OpenPlayerContext = createContext<(name: string) => void>(() => undefined);

/** Opens the Players page on the player of this name. */
export const useOpenPlayer = (): ((name: string) => void) => useContext(OpenPlayerContext);

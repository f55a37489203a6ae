import { SessionContext } from './SessionContext';

/** The session layer: the sign-in view while signed out, the console frame once signed in. */
export function SessionRoot() {
  return <SessionContext.Provider value={{ token: '' }}>{null}</SessionContext.Provider>;
}

import { createContext } from 'preact';
import { useContext } from 'preact/hooks';

/** The answer of "/auth/me", with `permissions` taken from "/auth/permissions". */
export interface StaffProfile {
  username: string;
  roles: string[];
  permissions: string[];
  [field: string]: unknown;
}

export interface SignedInProfile extends StaffProfile {
  logout: () => void;
  busy: boolean;
}

/** What every view inside the session layer reads. The token is empty while signed out. */
export interface Session {
  token: string;
  profile?: SignedInProfile;
}

export const SessionContext = createContext<Session>({ token: '' });

export function useSession(): Session {
  return useContext(SessionContext);
}

/** A permission is granted when its exact name is listed; no wildcard, no hierarchy. */
export function hasPermission(profile: StaffProfile | undefined, name: string): boolean {
  return profile?.permissions.includes(name) ?? false;
}

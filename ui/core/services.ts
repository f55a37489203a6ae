// What the console core offers every module view. A module view uses
// nothing else of the core apart from the shared hooks.
import { createLucideIcon, MessageCircle, Server, Users, X } from 'lucide-preact';
import { deriveEndpoint, type Endpoint } from './endpoint';
import { lazyIcon } from './icons/lazyIcon';
import { useSession, type SignedInProfile } from './session/SessionContext';

let endpoint: Endpoint | undefined;

/** Checks the build-time origin and fixes the addresses; throws when the origin is refused. */
export function startEndpoint(configured: string | undefined): void {
  endpoint = deriveEndpoint(configured);
}

function started(): Endpoint {
  if (!endpoint) throw new Error('The backend endpoint has not been started.');
  return endpoint;
}

export const restBase = (): string => started().restBase;
export const webSocketUrl = (): string => started().webSocketUrl;

/** The current bearer token; empty while nobody is signed in. */
export function useToken(): string {
  return useSession().token;
}

/** The signed-in staff profile with its `permissions`. */
export function useStaff(): SignedInProfile | undefined {
  return useSession().profile;
}

/** Makes an icon view from a name and its line-drawing elements. */
export const icon = createLucideIcon;

export const icons = {
  MessageCircle,
  Users,
  Server,
  X,
  Trash: lazyIcon(() => import('./icons/trash').then((module) => module.Trash)),
};

/** The frame's Game-server status, as the server infrastructure view shows it. */
export type { GameServerStatus } from './dashboard/status';
export type { HostInputs, InfrastructureMode } from './frame/moduleLoader';

export { hasPermission } from './session/SessionContext';
export { usePoll } from './hooks/usePoll';
export { timedFetch, jsonHeaders, jsonCall } from './hooks/timedFetch';
export { failureText, isRecord } from './request';

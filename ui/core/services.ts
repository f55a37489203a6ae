// What the console core offers every module view. A module view uses
// nothing else of the core apart from the shared hooks.
import { createLucideIcon, MessageCircle, Server, Users, X } from 'lucide-preact';
import { lazyIcon } from './icons/lazyIcon';
import { useSession, type SignedInProfile } from './session/SessionContext';

export { restBase, webSocketUrl } from './endpoint';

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
export { memoized } from './hooks/memoized';
export { useResource, type Resource, type ResourceOptions } from './hooks/useResource';
export { Modal } from './dialog/Modal';
export { useKeptFocus } from './focus/useKeptFocus';
export { ViewLoading } from './frame/ViewStatus';
export { useOpenPlayer } from './frame/openPlayer';
export { usePublishServers, useServerToOpen } from './frame/openServer';
export { commandKeyName, holdsCommandKey } from './keys';
export { timedFetch, jsonHeaders, jsonCall } from './hooks/timedFetch';
export {
  apiError,
  errorOr,
  failureText,
  httpStatus,
  isRecord,
  listOf,
  numberOr,
  recordOf,
  requestRoutine,
  textOr,
  type FailureText,
  type RequestRoutine,
} from './request';
export { caseId, filterCases, recordsIn, textsIn, useCaseView, CASE_POLL_MS, type CaseRecord, type CaseView } from './cases/caseView';
export { pictureTarget } from './cases/pictureTarget';
export { Assigned, AuditHistory, CaseChoice, CaseError, CaseFilters, CaseHead, CaseItem, CASE_PRIORITIES } from './cases/CaseParts';
export { useWorkflow, randomUuid, WORKFLOW_INTERVAL_MS, type Workflow, type WorkflowChange } from './workflow/useWorkflow';

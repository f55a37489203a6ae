// The host calls under "/staff/infrastructure/host": the status record, the
// incidents or one service's log, a service action and a backup request.
import { errorOr, listOf, recordOf, requestRoutine } from '../../../core/services';

export const HOST_PATH = '/staff/infrastructure/host';
export const HOST_POLL_MS = 5_000;
const READ_TIME_LIMIT_MS = 6_000;
const SEND_TIME_LIMIT_MS = 7_000;

export interface HostMetrics {
  hostname: string;
  cpuPercent: number | null;
  ramBytes: number;
  ramLimitBytes: number;
  diskBytes: number;
  diskLimitBytes: number;
  uptimeSeconds: number;
  downloadBps: number | null;
  uploadBps: number | null;
}

export interface HostService {
  id: string;
  name: string;
  available: boolean;
  state: string;
  substate: string;
  autostart: string;
  manageable: boolean;
}

export interface BackupRun {
  state: string;
  time: string;
  name?: string;
}

export interface HostStatus {
  metrics: HostMetrics;
  services: HostService[];
  backup: BackupRun | null;
  canReadLogs: boolean;
  canManage: boolean;
}

export interface LogEntry {
  time: string;
  unit?: string;
  message: string;
}

export type ServiceAction = 'start' | 'stop' | 'restart';

const AGENT_UNAVAILABLE = { readsBody: false, text: () => 'Infrastructure agent unavailable' };
const routine = (timeoutMs: number) =>
  requestRoutine({ base: HOST_PATH, timeoutMs, body: 'json-when-typed', failure: errorOr(AGENT_UNAVAILABLE) });
const read = routine(READ_TIME_LIMIT_MS);
const send = routine(SEND_TIME_LIMIT_MS);

export async function loadHostStatus(token: string, signal: AbortSignal): Promise<HostStatus> {
  const answer = recordOf<Record<string, unknown>>(await read('', { token, signal }), 'host status');
  return {
    metrics: recordOf<HostMetrics>(answer.metrics, 'metrics'),
    services: listOf<HostService>(answer.services, 'service'),
    backup: answer.backup == null ? null : recordOf<BackupRun>(answer.backup, 'backup run'),
    canReadLogs: answer.canReadLogs === true,
    canManage: answer.canManage === true,
  };
}

/** The log path: one service's log on the Logs tab with a service chosen, else the incidents. */
export const logPath = (logsTab: boolean, unit: string | undefined): string =>
  logsTab && unit !== undefined ? `/logs?${new URLSearchParams({ unit })}` : '/incidents';

export async function loadLog(path: string, token: string, signal: AbortSignal): Promise<LogEntry[]> {
  const answer = recordOf<Record<string, unknown>>(await read(path, { token, signal }), 'log answer');
  return listOf<LogEntry>(answer.entries, 'log entry');
}

export async function sendServiceAction(unit: string, action: ServiceAction, token: string, signal: AbortSignal): Promise<void> {
  await send('/action', { token, signal, body: { unit, action } });
}

export async function requestBackup(token: string, signal: AbortSignal): Promise<void> {
  await send('/backup', { token, signal, body: {} });
}

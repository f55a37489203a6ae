// The host view's value formats and which of its buttons are offered and enabled.
import { measured } from '../formats';
import type { Measure } from '../trend';
import type { BackupRun, HostService, ServiceAction } from './hostApi';

/** The host's RAM in bytes, read as GiB with at most two fraction digits. */
export const HOST_RAM: Measure = {
  label: 'RAM',
  figure: (bytes) => new Intl.NumberFormat(undefined, { maximumFractionDigits: 2 }).format(bytes / 1_073_741_824),
  unit: ' GiB',
};

export const gibText = (bytes: number): string => measured(HOST_RAM, bytes);

/** Whole days, hours and minutes: 93 784 s reads "1d 2h 3m". */
export function hostUptimeText(seconds: number): string {
  const days = Math.floor(seconds / 86_400);
  const hours = Math.floor((seconds % 86_400) / 3_600);
  const minutes = Math.floor((seconds % 3_600) / 60);
  return `${days}d ${hours}h ${minutes}m`;
}

export interface Controls {
  canManage: boolean;
  canReadLogs: boolean;
  /** An operation is being sent. */
  sending: boolean;
  /** The last status read failed. */
  statusFailing: boolean;
}

export const SERVICE_ACTIONS: readonly ServiceAction[] = ['start', 'stop', 'restart'];

/** A row's buttons: "Logs" or not, and each power action with whether it can be pressed; none offered is an empty list. */
export function serviceButtons(service: HostService, controls: Controls): { logs: boolean; actions: Array<[ServiceAction, boolean]> } {
  if (!service.available) return { logs: false, actions: [] };
  const blocked = controls.sending || controls.statusFailing;
  const active = service.state === 'active';
  const actions: Array<[ServiceAction, boolean]> =
    controls.canManage && service.manageable
      ? SERVICE_ACTIONS.map((action) => [action, !blocked && (action === 'start' ? !active : active)])
      : [];
  return { logs: controls.canReadLogs, actions };
}

/** "Create backup" can be pressed. */
export const backupEnabled = (backup: BackupRun | null, controls: Controls): boolean =>
  backup?.state !== 'running' && !controls.sending && !controls.statusFailing;

/** One log line: the time of day, the unit (or nothing) and the message, a space between each. */
export const logLine = (entry: { time: string; unit?: string; message: string }): string =>
  `${new Date(entry.time).toLocaleTimeString()} ${entry.unit ?? ''} ${entry.message}`;

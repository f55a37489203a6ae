// The views the server screens host that are built on their own: the live
// console beside the instance panel, the file manager under the Files tab and
// the host view behind "Halvarn Core". Each is handed what it needs and, for
// now, draws nothing of its own.
import type { ServerRequest } from './serversApi';

/** What the detail page hands the console panel. */
export interface ConsoleInputs {
  token: string;
  serverKey: string;
  /** The record's `canReadLogs`. */
  allowed: boolean;
  /** The staff member holds `servers.manage`. */
  operator: boolean;
  fullConsole: boolean;
  request: ServerRequest;
  /** The instance's last reported lines, or its joins and leaves, shown while no live output is held. */
  preview: string;
}

export function ServerConsole(_inputs: ConsoleInputs) {
  return null;
}

export function FileManager(_inputs: { token: string; serverKey: string; lifecycle: string | null | undefined }) {
  return null;
}

export function HostView() {
  return null;
}

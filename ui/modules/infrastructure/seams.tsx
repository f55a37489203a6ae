// The views the server screens host that are built on their own: the live
// console beside the instance panel, the file manager under the Files tab and
// the host view behind "Halvarn Core". Each is handed what it needs.
import type { ServerRequest } from './serversApi';

export { ServerConsole } from './console/ServerConsole';
export { FileManager } from './files/FileManager';
export { HostView } from './host/HostView';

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

// Which power buttons an instance offers, and which of them may be pressed.
import type { ServerAction, ServerRecord } from './serversApi';

export interface PowerButton {
  action: ServerAction;
  label: string;
  enabled: boolean;
}

type PowerState = Pick<ServerRecord, 'canManage' | 'provisioned' | 'lifecycle' | 'pendingAction'>;

/**
 * Start, Restart and Stop for a created instance, "Retry creation" for one
 * whose creation failed, nothing for staff who may not manage it. None may be
 * pressed while an action is being sent or the backend has one pending.
 */
export function powerButtons(server: PowerState, sending: boolean): PowerButton[] {
  if (server.canManage !== true) return [];
  const idle = !sending && server.pendingAction == null;
  const { lifecycle } = server;
  if (server.provisioned === true) {
    const running = lifecycle === 'running';
    return [
      { action: 'start', label: 'Start', enabled: idle && (lifecycle === 'stopped' || lifecycle === 'failed') },
      { action: 'restart', label: 'Restart', enabled: idle && running },
      { action: 'stop', label: 'Stop', enabled: idle && running },
    ];
  }
  return lifecycle === 'failed' ? [{ action: 'create', label: 'Retry creation', enabled: idle }] : [];
}

/** The status line of an action the backend has accepted and not finished. */
export function pendingLine(pendingAction: string | null | undefined): string | undefined {
  if (pendingAction == null) return undefined;
  return pendingAction === 'power' ? 'Sending power action…' : `Queued · ${pendingAction}`;
}

// The instance panel of a managed instance: its versions and resources, the
// power buttons, what the backend is doing with it, and its players.
import { Server } from 'lucide-preact';
import { PlayerNames } from './ConnectedPlayers';
import { localTime, mibText, MISSING, rateText } from './formats';
import { pendingLine, powerButtons } from './power';
import type { ServerAction, ServerRecord } from './serversApi';

interface Props {
  server: ServerRecord;
  /** The action this page is sending, if any. */
  sending?: ServerAction;
  /** The failure of this page's last action request. */
  actionError: string;
  onAction: (action: ServerAction) => void;
}

export function InstancePanel({ server, sending, actionError, onAction }: Props) {
  const pending = pendingLine(server.pendingAction);
  const alert = actionError !== '' ? actionError : server.failure;
  const withRam = server.ramBytes !== undefined;
  const buttons = powerButtons(server, sending !== undefined);
  return (
    <section class="infra-panel infra-instance">
      <h2>
        <Server size={15} aria-hidden="true" />
        Instance
      </h2>
      <dl class="infra-facts">
        <dt>Minecraft</dt>
        <dd>{server.minecraftVersion ?? MISSING}</dd>
        <dt>Fabric / Bridge</dt>
        <dd>{`${server.fabricVersion ?? MISSING} / ${server.bridgeVersion ?? MISSING}`}</dd>
        <dt>Last heartbeat</dt>
        <dd>{localTime(server.lastHeartbeat)}</dd>
        <dt>Disk</dt>
        <dd>{mibText(server.diskBytes)}</dd>
        {withRam && (
          <>
            <dt>RAM limit</dt>
            <dd>{mibText(server.ramLimitBytes)}</dd>
            <dt>Network in / out</dt>
            <dd>{`↓ ${rateText(server.downloadBps)} · ↑ ${rateText(server.uploadBps)}`}</dd>
          </>
        )}
      </dl>
      {buttons.length > 0 && (
        <div class="infra-power">
          {buttons.map(({ action, label, enabled }) => (
            <button key={action} type="button" class="secondary" disabled={!enabled} onClick={() => onAction(action)}>
              {label}
            </button>
          ))}
        </div>
      )}
      {pending !== undefined && (
        <p class="infra-note" role="status">
          {pending}
        </p>
      )}
      {alert != null && alert !== '' && (
        <p class="infra-alert" role="alert">
          {alert}
        </p>
      )}
      {server.id === 'ostrel-live' && (server.canManage !== true || server.canAccessFiles !== true) && (
        <p class="infra-note">Power and files are managed in the Halvarn panel.</p>
      )}
      <h3>Connected players</h3>
      <PlayerList server={server} />
    </section>
  );
}

/** The connected players' names, or why there are none to show. */
function PlayerList({ server }: { server: ServerRecord }) {
  const players = server.players ?? [];
  if (players.length > 0) return <PlayerNames players={players} />;
  return <small class="infra-note">{server.state === 'online' ? 'No players connected.' : 'Player list unavailable.'}</small>;
}

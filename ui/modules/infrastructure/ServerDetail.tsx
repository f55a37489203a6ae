// The detail page of one instance: its header and tiles, the Console and
// Files tabs, and the console with the instance panel, or for an instance
// run from the Halvarn panel only its players.
import { useState } from 'preact/hooks';
import { hasPermission, useStaff, useToken } from '../../core/services';
import { ConnectedPlayers } from './ConnectedPlayers';
import { consolePreview, cpuText, fromMinecraft, heapText, instanceLabel, mibText, playersText, uptimeText } from './formats';
import { InstancePanel } from './InstancePanel';
import { FileManager, ServerConsole } from './seams';
import { messageOf, sendAction, serverRequest, type ServerAction, type ServerRecord } from './serversApi';
import { StatusBadge } from './StatusBadge';
import { useLeaveSignal } from './useLeaveSignal';
import type { ReaderView } from './useServerReader';

type Tab = 'console' | 'files';

interface Props {
  serverKey: string;
  record: ReaderView<ServerRecord>;
}

export function ServerDetail({ serverKey, record: { data: server, error } }: Props) {
  const token = useToken();
  const staff = useStaff();
  const leaving = useLeaveSignal();
  const [tab, setTab] = useState<Tab>('console');
  const [sending, setSending] = useState<ServerAction>();
  const [actionError, setActionError] = useState('');

  // The answer is not used: the next poll brings the new lifecycle or pending action.
  const act = async (action: ServerAction) => {
    setSending(action);
    setActionError('');
    try {
      await sendAction(serverKey, action, token, leaving);
    } catch (failure) {
      if (!leaving.aborted) setActionError(messageOf(failure, 'Operation failed'));
    } finally {
      if (!leaving.aborted) setSending(undefined);
    }
  };

  if (error !== undefined) {
    return (
      <p class="infra-alert" role="alert">
        {error}
      </p>
    );
  }
  if (server === undefined) {
    return (
      <p class="infra-note" role="status">
        Loading server…
      </p>
    );
  }
  const body = fromMinecraft(server) ? (
    <ConnectedPlayers server={server} />
  ) : tab === 'files' && server.canAccessFiles === true ? (
    <FileManager token={token} serverKey={serverKey} lifecycle={server.lifecycle} />
  ) : (
    <div class="infra-detail-grid">
      <ServerConsole
        token={token}
        serverKey={serverKey}
        allowed={server.canReadLogs === true}
        operator={hasPermission(staff, 'servers.manage')}
        fullConsole={server.fullConsole === true}
        request={serverRequest}
        preview={consolePreview(server)}
      />
      <InstancePanel server={server} sending={sending} actionError={actionError} onAction={act} />
    </div>
  );
  return (
    <>
      <DetailHead server={server} />
      <Metrics server={server} />
      {server.canAccessFiles === true && (
        <div class="infra-tabs" role="group" aria-label="Server view">
          {(['console', 'files'] as const).map((name) => (
            <button key={name} type="button" aria-pressed={tab === name} onClick={() => setTab(name)}>
              {name === 'console' ? 'Console' : 'Files'}
            </button>
          ))}
        </div>
      )}
      {body}
    </>
  );
}

function DetailHead({ server }: { server: ServerRecord }) {
  return (
    <header class="infra-panel infra-detail-head">
      <div>
        <p class="infra-kicker">{instanceLabel(server)}</p>
        <h2>{server.name}</h2>
        <code>{`${server.host}:${server.port}`}</code>
      </div>
      <StatusBadge server={server} />
    </header>
  );
}

function Metrics({ server }: { server: ServerRecord }) {
  const tiles: Array<[string, string]> = [['Players', playersText(server)]];
  if (!fromMinecraft(server)) {
    tiles.push(
      ['CPU', cpuText(server.cpuPercent)],
      server.ramBytes !== undefined ? ['RAM', mibText(server.ramBytes)] : ['Java heap', heapText(server)],
      ['Uptime', uptimeText(server.uptimeSeconds)],
    );
  }
  return (
    <div class="infra-metrics">
      {tiles.map(([label, value]) => (
        <div key={label} class="infra-metric">
          <span>{label}</span>
          <strong>{value}</strong>
        </div>
      ))}
    </div>
  );
}

// The detail page of one instance: its header and tiles with the sparklines
// of the polls seen while it is open, the Console and Files tabs, and the
// console with the instance panel, or for an instance run from the Halvarn
// panel only its players.
import { useLayoutEffect, useState } from 'preact/hooks';
import { hasPermission, useStaff, useToken } from '../../core/services';
import { ConnectedPlayers } from './ConnectedPlayers';
import {
  consolePreview,
  CPU,
  cpuText,
  fromMinecraft,
  HEAP,
  heapText,
  instanceLabel,
  mibText,
  PLAYERS,
  playersText,
  RAM,
  uptimeText,
} from './formats';
import { InstancePanel } from './InstancePanel';
import { FileManager, ServerConsole } from './seams';
import { messageOf, POLL_INTERVAL_MS, sendAction, serverRequest, type ServerAction, type ServerRecord } from './serversApi';
import { MetricTile, Sparkline } from './Sparkline';
import { StatusBadge } from './StatusBadge';
import { useTrend, type Measure, type Reading } from './trend';
import { useLeaveSignal } from './useLeaveSignal';
import type { ReaderView } from './useServerReader';

type Tab = 'console' | 'files';

interface Props {
  serverKey: string;
  record: ReaderView<ServerRecord>;
}

interface Sample {
  players: Reading;
  cpu: Reading;
  memory: Reading;
}

/** The tile's memory: RAM where the instance reports it, else its Java heap. */
const memoryOf = (server: ServerRecord): [Measure, Reading] =>
  server.ramBytes !== undefined ? [RAM, server.ramBytes] : [HEAP, server.heapUsedMb ?? null];

const sampleOf = (server: ServerRecord): Sample => ({
  players: server.onlinePlayers ?? null,
  cpu: server.cpuPercent ?? null,
  memory: memoryOf(server)[1],
});

export function ServerDetail({ serverKey, record: { data: server, error, follow } }: Props) {
  const [trend, addSample] = useTrend<Sample>(POLL_INTERVAL_MS);
  useLayoutEffect(() => follow((read) => addSample(read === undefined ? null : sampleOf(read))), [follow]);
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
      <Metrics server={server} trend={trend} />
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

function Metrics({ server, trend }: { server: ServerRecord; trend: ReadonlyArray<Sample | null> }) {
  const spark = (measure: Measure, key: keyof Sample) => (
    <Sparkline measure={measure} readings={trend.map((sample) => sample && sample[key])} intervalMs={POLL_INTERVAL_MS} />
  );
  const [memory] = memoryOf(server);
  return (
    <div class="infra-metrics">
      <MetricTile label="Players" value={playersText(server)}>
        {spark(PLAYERS, 'players')}
      </MetricTile>
      {!fromMinecraft(server) && (
        <>
          <MetricTile label="CPU" value={cpuText(server.cpuPercent)}>
            {spark(CPU, 'cpu')}
          </MetricTile>
          <MetricTile label={memory.label} value={memory === RAM ? mibText(server.ramBytes) : heapText(server)}>
            {spark(memory, 'memory')}
          </MetricTile>
          <MetricTile label="Uptime" value={uptimeText(server.uptimeSeconds)} />
        </>
      )}
    </div>
  );
}

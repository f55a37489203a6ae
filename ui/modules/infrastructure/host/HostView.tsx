// The host view behind "Halvarn Core": the machine's figures with the
// sparklines of the reads seen while it is open, its services
// with start, stop and restart, the infrastructure backup, the incidents and
// service logs, and the host's files.
import { Archive, Clock3, Folder, Server, Terminal } from 'lucide-preact';
import { useState } from 'preact/hooks';
import { useResource, useToken } from '../../../core/services';
import { FileManager } from '../files/FileManager';
import { hostFilesBase } from '../files/filesApi';
import { CPU, cpuText, rateText } from '../formats';
import { HeadedTable } from '../HeadedTable';
import { messageOf } from '../serversApi';
import { MetricTile, Sparkline } from '../Sparkline';
import { useTrend, type Reading } from '../trend';
import { useLeaveSignal } from '../useLeaveSignal';
import {
  HOST_POLL_MS,
  loadHostStatus,
  loadLog,
  logPath,
  requestBackup,
  sendServiceAction,
  type HostStatus,
  type LogEntry,
  type ServiceAction,
} from './hostApi';
import { backupEnabled, gibText, HOST_RAM, hostUptimeText, logLine, serviceButtons, type Controls } from './hostFormats';
import './HostView.css';

type Tab = 'overview' | 'logs' | 'files';

const SERVICE_HEADS = ['Service', 'Status', 'Autostart', 'Actions'];

interface Sample {
  cpu: Reading;
  ram: Reading;
}

function Heading() {
  return (
    <h2>
      <Server size={15} aria-hidden="true" />
      Halvarn Core
    </h2>
  );
}

export function HostView() {
  const token = useToken();
  const leaving = useLeaveSignal();
  const [tab, setTab] = useState<Tab>('overview');
  const [logUnit, setLogUnit] = useState<string>();
  const [sending, setSending] = useState<string>();
  const [message, setMessage] = useState('');
  const [refresh, setRefresh] = useState(0);
  const [trend, addSample] = useTrend<Sample>(HOST_POLL_MS);
  const status = useResource<HostStatus | undefined>((signal) => loadHostStatus(token, signal), HOST_POLL_MS, [token, refresh], {
    initial: undefined,
    onAnswer: (answer) => addSample(answer === undefined ? null : { cpu: answer.metrics.cpuPercent, ram: answer.metrics.ramBytes }),
    onFailure: () => addSample(null),
  });
  const record = status.data;
  const statusError = status.error === undefined ? '' : messageOf(status.error, 'Infrastructure unavailable');
  const logsShown = record?.canReadLogs === true && tab !== 'files';
  const path = logPath(tab === 'logs', logUnit);
  const log = useResource<{ path: string; entries: LogEntry[] } | undefined>(
    async (signal) => ({ path, entries: await loadLog(path, token, signal) }),
    HOST_POLL_MS,
    [path, token],
    { initial: undefined, enabled: logsShown },
  );

  if (record === undefined) {
    return (
      <section class="infra-panel">
        <Heading />
        {statusError !== '' ? (
          <p class="infra-alert" role="alert">
            {statusError}
          </p>
        ) : (
          <p class="infra-note" role="status">
            Loading host status…
          </p>
        )}
      </section>
    );
  }

  const operate = async (key: string, send: (signal: AbortSignal) => Promise<void>, done: string) => {
    if (sending !== undefined) return;
    setSending(key);
    setMessage('');
    try {
      await send(leaving);
      if (leaving.aborted) return;
      setMessage(done);
      setRefresh((count) => count + 1);
    } catch (failure) {
      if (leaving.aborted) return;
      setMessage(messageOf(failure, 'Operation unavailable'));
    }
    setSending(undefined);
  };
  const controls: Controls = {
    canManage: record.canManage,
    canReadLogs: record.canReadLogs,
    sending: sending !== undefined,
    statusFailing: statusError !== '',
  };
  const { metrics } = record;
  const tabs: Array<[Tab, string, typeof Terminal | undefined]> = [['overview', 'Services', undefined]];
  if (record.canReadLogs) tabs.push(['logs', ' Logs', Terminal]);
  if (record.canManage) tabs.push(['files', ' Files', Folder]);
  const logEntries = log.data?.path === path ? log.data.entries : undefined;

  return (
    <>
      <header class="infra-panel infra-detail-head">
        <div>
          <Heading />
          <code>{metrics.hostname}</code>
        </div>
        <span class="infra-status" data-state={statusError === '' ? 'online' : 'offline'}>
          <span class="infra-status-dot" aria-hidden="true" />
          {statusError === '' ? 'Agent connected' : 'Disconnected'}
        </span>
      </header>
      {statusError !== '' && (
        <p class="infra-alert" role="alert">
          {statusError}
        </p>
      )}
      <div class="infra-metrics">
        <MetricTile label="CPU" value={cpuText(metrics.cpuPercent)}>
          <Sparkline measure={CPU} readings={trend.map((sample) => sample && sample.cpu)} intervalMs={HOST_POLL_MS} />
        </MetricTile>
        <MetricTile label="RAM" value={`${gibText(metrics.ramBytes)} / ${gibText(metrics.ramLimitBytes)}`}>
          <Sparkline measure={HOST_RAM} readings={trend.map((sample) => sample && sample.ram)} intervalMs={HOST_POLL_MS} />
        </MetricTile>
        <MetricTile label="Disk" value={`${gibText(metrics.diskBytes)} / ${gibText(metrics.diskLimitBytes)}`} />
        <MetricTile label={<><Clock3 size={13} aria-hidden="true" /> Uptime</>} value={hostUptimeText(metrics.uptimeSeconds)} />
      </div>
      <section class="infra-panel">
        <p class="infra-note">Network in / out</p>
        <strong>{`↓ ${rateText(metrics.downloadBps)} · ↑ ${rateText(metrics.uploadBps)}`}</strong>
      </section>
      <div class="infra-tabs" role="group" aria-label="Host view">
        {tabs.map(([name, label, Icon]) => (
          <button key={name} type="button" aria-pressed={tab === name} onClick={() => setTab(name)}>
            {Icon && <Icon size={13} aria-hidden="true" />}
            {label}
          </button>
        ))}
      </div>
      {tab === 'files' && record.canManage && <FileManager token={token} lifecycle="" baseUrl={hostFilesBase()} />}
      {tab === 'overview' && (
        <>
          <section class="infra-panel">
            <h2>Services</h2>
            <HeadedTable heads={SERVICE_HEADS}>
              {record.services.map((service) => {
                const buttons = serviceButtons(service, controls);
                return (
                  <tr key={service.id}>
                    <td>{service.name}</td>
                    <td>{service.available ? `${service.state} · ${service.substate}` : 'Unavailable'}</td>
                    <td>{service.autostart === '' ? '—' : service.autostart}</td>
                    <td class="infra-host-actions">
                      {buttons.logs && (
                        <button
                          type="button"
                          class="secondary"
                          onClick={() => {
                            setLogUnit(service.id);
                            setTab('logs');
                          }}
                        >
                          Logs
                        </button>
                      )}
                      {buttons.actions.map(([action, enabled]) => (
                        <button
                          key={action}
                          type="button"
                          class="secondary"
                          disabled={!enabled}
                          onClick={() =>
                            operate(service.id, (signal) => sendServiceAction(service.id, action as ServiceAction, token, signal), 'Operation requested.')
                          }
                        >
                          {action}
                        </button>
                      ))}
                    </td>
                  </tr>
                );
              })}
            </HeadedTable>
            {message !== '' && (
              <p class="infra-note" role="status">
                {message}
              </p>
            )}
          </section>
          <section class="infra-panel">
            <h2>
              <Archive size={15} aria-hidden="true" /> Infrastructure backup
            </h2>
            <p>{record.backup === null ? 'No backup run recorded' : `${record.backup.state} · ${new Date(record.backup.time).toLocaleString()}`}</p>
            {record.backup?.name != null && <code>{record.backup.name}</code>}
            {record.canManage && (
              <button
                type="button"
                class="secondary"
                disabled={!backupEnabled(record.backup, controls)}
                onClick={() => operate('backup', (signal) => requestBackup(token, signal), 'Backup requested.')}
              >
                Create backup
              </button>
            )}
          </section>
        </>
      )}
      {logsShown && (
        <section class="infra-panel">
          <h2>
            <Terminal size={15} aria-hidden="true" />
            {tab === 'overview' ? 'Incidents in the last 24 hours' : 'Service logs'}
          </h2>
          {tab === 'logs' && (
            <label class="infra-host-choice">
              Service{' '}
              <select value={logUnit ?? ''} onChange={(event) => setLogUnit(event.currentTarget.value === '' ? undefined : event.currentTarget.value)}>
                <option value="">All recent incidents</option>
                {record.services
                  .filter((service) => service.available)
                  .map((service) => (
                    <option key={service.id} value={service.id}>
                      {service.name}
                    </option>
                  ))}
              </select>
            </label>
          )}
          {log.error !== undefined ? (
            <p class="infra-alert" role="alert">
              {messageOf(log.error, 'Host logs unavailable')}
            </p>
          ) : (
            <pre class="infra-lines" role="log" aria-live="off">
              {logEntries === undefined ? 'Loading…' : logEntries.length === 0 ? 'No entries.' : logEntries.map(logLine).join('\n')}
            </pre>
          )}
        </section>
      )}
    </>
  );
}

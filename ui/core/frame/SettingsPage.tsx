import { CONNECTION_LABELS, type ConnectionState } from '../dashboard/status';
import { APP_NAME, APP_VERSION, WORKSPACE } from './appInfo';
import { LazyView } from './LazyView';

/** The security settings view followed by the application information. */
export function SettingsPage({ connection }: { connection: ConnectionState }) {
  const rows: [label: string, value: string][] = [
    ['Application', APP_NAME],
    ['Version', APP_VERSION],
    ['Workspace', WORKSPACE],
    ['Backend connection', CONNECTION_LABELS[connection]],
    ['Environment', 'Development'],
  ];
  // The page scrolls as a whole once the security panel is long; it takes the focus so keys can scroll it.
  return (
    <section class="panel settings-panel" tabIndex={0} aria-label="Settings">
      <LazyView name="Security" inputs={{ staff: true }} loading="line" />
      <h2>Application information</h2>
      {rows.map(([label, value]) => (
        <div class="setting-row" key={label}>
          <span>{label}</span>
          <span>{value}</span>
        </div>
      ))}
    </section>
  );
}

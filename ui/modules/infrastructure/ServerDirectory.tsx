// The server directory: its head with the host and creation buttons, the
// creation form when open, and one card per instance.
import type { ComponentChildren } from 'preact';
import { Box, Clock3, Plus, Server, Users } from 'lucide-preact';
import { instanceLabel, localTime, playersText, versionText } from './formats';
import type { Directory, ServerRecord } from './serversApi';
import { StatusBadge } from './StatusBadge';
import type { ReaderView } from './useServerReader';

interface Props {
  directory: ReaderView<Directory>;
  formOpen: boolean;
  onOpenForm: () => void;
  onOpenHost: () => void;
  onSelect: (key: string) => void;
  /** The creation form, shown between the head and the list while open. */
  children?: ComponentChildren;
}

export function ServerDirectory({ directory: { data, error }, formOpen, onOpenForm, onOpenHost, onSelect, children }: Props) {
  const offerCreate = data?.canManage === true && error === undefined && !formOpen;
  return (
    <>
      <div class="infra-directory-head">
        <div>
          <h2>Server directory</h2>
          <p>Minecraft instances connected to VELMORA</p>
        </div>
        <div class="infra-tools">
          <button type="button" class="secondary" onClick={onOpenHost}>
            <Server size={14} aria-hidden="true" />
            Halvarn Core
          </button>
          {offerCreate && (
            <button type="button" class="infra-create" onClick={onOpenForm}>
              <Plus size={14} aria-hidden="true" />
              Create server
            </button>
          )}
        </div>
      </div>
      {children}
      {error !== undefined ? (
        <p class="infra-alert" role="alert">
          {error}
        </p>
      ) : data === undefined ? (
        <p class="infra-note" role="status">
          Loading servers…
        </p>
      ) : (
        <div class="infra-grid">
          {data.servers.length === 0 ? (
            <p class="infra-note">No servers registered.</p>
          ) : (
            data.servers.map((server) => <ServerCard key={server.id} server={server} onSelect={onSelect} />)
          )}
        </div>
      )}
    </>
  );
}

function ServerCard({ server, onSelect }: { server: ServerRecord; onSelect: (key: string) => void }) {
  const subtitle = [instanceLabel(server), versionText(server)].filter((part) => part !== '').join(' · ');
  return (
    <button type="button" class="infra-node" onClick={() => onSelect(server.id)}>
      <span class="infra-card-head">
        <span class="infra-card-icon">
          <Box size={16} aria-hidden="true" />
        </span>
        <StatusBadge server={server} />
      </span>
      <strong class="infra-card-name">{server.name}</strong>
      <small class="infra-card-label">{subtitle}</small>
      <span class="infra-card-footer">
        <span>
          <Users size={13} aria-hidden="true" />
          {playersText(server)}
        </span>
        <span>
          <Clock3 size={13} aria-hidden="true" />
          {localTime(server.lastHeartbeat)}
        </span>
      </span>
    </button>
  );
}

import { badgeWord } from './formats';
import type { ServerRecord } from './serversApi';

/** A dot and the badge word; `data-state` carries the reachability, which picks the colour. */
export function StatusBadge({ server }: { server: ServerRecord }) {
  return (
    <span class="infra-status" data-state={server.state}>
      <span class="infra-status-dot" aria-hidden="true" />
      {badgeWord(server)}
    </span>
  );
}

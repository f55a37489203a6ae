// The game-server network module. On the Dashboard it is a one-line status of
// the network's game server, on the Logs page a pointer to the Servers page,
// and on the Servers page (and in any other mode) the server screens.
import type { GameServerStatus, HostInputs } from '../../core/services';
import { Servers } from './Servers';
import './Infrastructure.css';

/** The frame's current Game-server status in `server`; only the overview reads it. */
type Props = Pick<HostInputs, 'mode' | 'server'>;

const shown = (value: unknown): string => (value === undefined || value === null ? '—' : String(value));

/** The overview line for a Game-server status. */
function statusLine(server: GameServerStatus): string {
  if (server.state === 'online') {
    return `Online · Minecraft ${shown(server.minecraftVersion)} · ${shown(server.onlinePlayers)}/${shown(server.maxPlayers)} players`;
  }
  if (server.state === 'offline') return 'Server offline';
  return 'Server status unavailable';
}

function Panel({ heading, line }: { heading: string; line: string }) {
  return (
    <section class="infra-panel">
      <h2>{heading}</h2>
      <p>{line}</p>
    </section>
  );
}

export default function Infrastructure({ mode, server }: Props) {
  if (mode === 'overview') return <Panel heading="Game infrastructure" line={statusLine(server)} />;
  if (mode === 'logs') {
    return <Panel heading="Game logs" line="Open an instance in Servers to see its activity or console." />;
  }
  return <Servers />;
}

// The game-server network module. On the Dashboard it is a one-line status of
// the network's game server, on the Logs page a pointer to the Servers page,
// and on the Servers page (and in any other mode) the server screens.
import { numberOr, textOr, type GameServerStatus, type HostInputs } from '../../core/services';
import { Servers } from './Servers';
import './Infrastructure.css';

/** The frame's current Game-server status in `server`; only the overview reads it. */
type Props = Pick<HostInputs, 'mode' | 'server'>;

const MISSING = '—';

/** The overview line for a Game-server status; a field of the wrong type shows as missing. */
function statusLine(server: GameServerStatus): string {
  if (server.state === 'online') {
    const version = textOr(server.minecraftVersion, MISSING);
    const count = (value: unknown) => numberOr(value, MISSING);
    return `Online · Minecraft ${version} · ${count(server.onlinePlayers)}/${count(server.maxPlayers)} players`;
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

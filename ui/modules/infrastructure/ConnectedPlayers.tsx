// The body of an instance run from the Halvarn panel: who is connected, as
// far as the game server reports it, and when it last answered.
import { Users } from 'lucide-preact';
import { localTime, MISSING } from './formats';
import type { ConnectedPlayer, ServerRecord } from './serversApi';

export function ConnectedPlayers({ server }: { server: ServerRecord }) {
  const players = server.players ?? [];
  const online = server.state === 'online';
  const reported = server.onlinePlayers ?? 0;
  return (
    <section class="infra-panel">
      <h2>
        <Users size={15} aria-hidden="true" />
        Connected players
      </h2>
      {players.length > 0 && <PlayerNames players={players} />}
      {online && server.onlinePlayers === 0 && <p class="infra-note">No players connected.</p>}
      {online && reported > players.length && (
        <p class="infra-note">{`Server reported ${players.length} of ${reported} player names.`}</p>
      )}
      {!online && <p class="infra-note">Player list unavailable.</p>}
      <dl class="infra-facts">
        <dt>Minecraft</dt>
        <dd>{server.minecraftVersion ?? MISSING}</dd>
        <dt>Last response</dt>
        <dd>{localTime(server.lastHeartbeat)}</dd>
      </dl>
      <p class="infra-note">Console and power controls are available in the Halvarn panel.</p>
    </section>
  );
}

export function PlayerNames({ players }: { players: ConnectedPlayer[] }) {
  return (
    <ul class="infra-players">
      {players.map((player) => (
        <li key={player.uuid}>{player.name}</li>
      ))}
    </ul>
  );
}

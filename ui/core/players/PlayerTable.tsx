import { localDateTime } from './formats';
import type { PlayerSummary } from './playersApi';

interface Props {
  search: string;
  onSearch: (text: string) => void;
  players: PlayerSummary[];
  onSelect: (accountId: string) => void;
}

/** The search box, the matching accounts and their count. */
export function PlayerTable({ search, onSearch, players, onSelect }: Props) {
  return (
    <>
      <div class="player-filters">
        <input
          type="search"
          class="player-search"
          aria-label="Search players"
          placeholder="Search username, account ID or authorized email"
          value={search}
          onInput={(event) => onSearch(event.currentTarget.value)}
        />
      </div>
      <div class="player-table-scroll">
        <table class="player-table">
          <thead>
            <tr>
              <th>Player</th>
              <th>Rank</th>
              <th>Staff role</th>
              <th>Game access</th>
              <th>Registered</th>
            </tr>
          </thead>
          <tbody>
            {players.map((player) => (
              <tr key={player.id} onClick={() => onSelect(player.id)}>
                <td>
                  <button type="button" class="secondary">
                    {player.name}
                  </button>
                </td>
                <td>{player.rank}</td>
                <td>{player.staffRole?.toUpperCase()}</td>
                <td>{player.banned ? 'BANNED' : 'No active BAN'}</td>
                <td>{localDateTime(player.joined)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      <p class="player-count">{players.length} results (max 200 per search)</p>
    </>
  );
}

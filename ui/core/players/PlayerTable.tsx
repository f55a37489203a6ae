import { ViewLoading } from '../frame/ViewStatus';
import { localDateTime } from './formats';
import type { PlayerSummary } from './playersApi';

interface Props {
  search: string;
  onSearch: (text: string) => void;
  /** Absent until the first list answer or failure. */
  players: PlayerSummary[] | undefined;
  onSelect: (accountId: string) => void;
}

const MISSING = '—';

/** The search box, then the matching accounts and their count once the list has been read. */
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
      {players === undefined ? <ViewLoading /> : <PlayerRows players={players} onSelect={onSelect} />}
    </>
  );
}

function PlayerRows({ players, onSelect }: Pick<Props, 'onSelect'> & { players: PlayerSummary[] }) {
  return (
    <>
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
                    {player.name ?? MISSING}
                  </button>
                </td>
                <td>{player.rank ?? MISSING}</td>
                <td>{player.staffRole?.toUpperCase() ?? MISSING}</td>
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

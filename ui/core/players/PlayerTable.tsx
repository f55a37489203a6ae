import { useLayoutEffect, useRef } from 'preact/hooks';
import { useRovingFocus } from '../focus/useRovingFocus';
import { ViewLoading } from '../frame/ViewStatus';
import { localDateTime } from './formats';
import type { PlayerSummary } from './playersApi';

interface Props {
  search: string;
  onSearch: (text: string) => void;
  /** Absent until the first list answer or failure. */
  players: PlayerSummary[] | undefined;
  onSelect: (accountId: string) => void;
  /** The account just left: its row takes the focus when the list comes back. */
  returnTo?: string;
}

const MISSING = '—';

/** The search box, then the matching accounts and their count once the list has been read. */
export function PlayerTable({ search, onSearch, players, onSelect, returnTo = '' }: Props) {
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
      {players === undefined ? <ViewLoading /> : <PlayerRows players={players} onSelect={onSelect} returnTo={returnTo} />}
    </>
  );
}

/**
 * The matching accounts and their count. The rows are one Tab stop: the
 * arrow keys, Home and End move between the rows' name buttons, and Enter on
 * one opens its account.
 */
function PlayerRows({ players, onSelect, returnTo }: Pick<Props, 'onSelect' | 'returnTo'> & { players: PlayerSummary[] }) {
  const ids = players.map((player) => player.id);
  const roving = useRovingFocus(ids, 'vertical');
  const rows = useRef<HTMLTableSectionElement>(null);

  useLayoutEffect(() => {
    if (!returnTo) return;
    const index = ids.indexOf(returnTo);
    if (index >= 0) rows.current?.querySelectorAll<HTMLElement>('[data-roving-item]')[index]?.focus();
  }, []);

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
          <tbody ref={rows} {...roving.groupProps}>
            {players.map((player) => (
              <tr key={player.id} onClick={() => onSelect(player.id)}>
                <td>
                  <button type="button" class="secondary" {...roving.itemProps(player.id)}>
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
      <p class="player-count" role="status">
        {players.length} results (max 200 per search)
      </p>
    </>
  );
}

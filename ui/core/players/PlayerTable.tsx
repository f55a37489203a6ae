import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import { useRovingFocus } from '../focus/useRovingFocus';
import { ViewLoading } from '../frame/ViewStatus';
import { memoized } from '../hooks/memoized';
import { sameJson } from '../hooks/sameJson';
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

// Without props, so drawn once.
const TableHeader = memoized(() => (
  <thead>
    <tr>
      <th>Player</th>
      <th>Rank</th>
      <th>Staff role</th>
      <th>Game access</th>
      <th>Registered</th>
    </tr>
  </thead>
));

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
 * one opens its account. Each row is drawn again only when its account's
 * values or its Tab stop change, so an answer with one account changed
 * redraws one row.
 */
function PlayerRows({ players, onSelect, returnTo }: Pick<Props, 'onSelect' | 'returnTo'> & { players: PlayerSummary[] }) {
  const ids = players.map((player) => player.id);
  const roving = useRovingFocus(ids, 'vertical');
  const rows = useRef<HTMLTableSectionElement>(null);
  // The rows' handlers stay the same while they reach the list and the handler as they are now.
  const latest = useRef({ roving, onSelect });
  latest.current = { roving, onSelect };
  const [handlers] = useState<RowHandlers>(() => ({
    select: (id) => latest.current.onSelect(id),
    focus: (id) => latest.current.roving.itemProps(id).onFocus(),
    keyDown: (id, event) => latest.current.roving.itemProps(id).onKeyDown(event),
  }));

  useLayoutEffect(() => {
    if (!returnTo) return;
    const index = ids.indexOf(returnTo);
    if (index >= 0) rows.current?.querySelectorAll<HTMLElement>('[data-roving-item]')[index]?.focus();
  }, []);

  return (
    <>
      <div class="player-table-scroll">
        <table class="player-table">
          <TableHeader />
          <tbody ref={rows} {...roving.groupProps}>
            {players.map((player) => (
              <PlayerRow key={player.id} player={player} tabIndex={roving.itemProps(player.id).tabIndex} handlers={handlers} />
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

interface RowHandlers {
  select: (id: string) => void;
  focus: (id: string) => void;
  keyDown: (id: string, event: KeyboardEvent) => void;
}

interface RowProps {
  player: PlayerSummary;
  tabIndex: number;
  handlers: RowHandlers;
}

const PlayerRow = memoized(
  function PlayerRow({ player, tabIndex, handlers }: RowProps) {
    const { id } = player;
    return (
      <tr onClick={() => handlers.select(id)}>
        <td>
          <button
            type="button"
            class="secondary"
            tabIndex={tabIndex}
            data-roving-item
            onFocus={() => handlers.focus(id)}
            onKeyDown={(event) => handlers.keyDown(id, event)}
          >
            {player.name ?? MISSING}
          </button>
        </td>
        <td>{player.rank ?? MISSING}</td>
        <td>{player.staffRole?.toUpperCase() ?? MISSING}</td>
        <td>{player.banned ? 'BANNED' : 'No active BAN'}</td>
        <td>{localDateTime(player.joined)}</td>
      </tr>
    );
  },
  (shown, next) => shown.tabIndex === next.tabIndex && shown.handlers === next.handlers && sameJson(shown.player, next.player),
);

// The palette's search of the players directory while the staff member types.
import { useEffect, useState } from 'preact/hooks';
import { listPlayers, type PlayerSummary } from '../players/playersApi';

/** Quiet time after the last key press before the directory is asked. */
export const SEARCH_DELAY_MS = 250;
/** The most players the palette lists. */
export const MAX_FOUND_PLAYERS = 5;

interface Found {
  term: string;
  players: PlayerSummary[];
  failed: boolean;
}

/** What the search has for the text now typed. */
export interface PlayerSearch {
  players: PlayerSummary[];
  /** Typed, and its answer not in yet. */
  searching: boolean;
  /** Its search failed: nobody found is not a fact. */
  failed: boolean;
}

const NOTHING: PlayerSearch = { players: [], searching: false, failed: false };

/**
 * The players whose names the directory finds for `text`, once typing has
 * paused. One search at a time: a newer text aborts the search under way
 * before its own starts, and only the answer for the text now typed is
 * shown. A failed search finds nobody and says so.
 */
export function usePlayerSearch(text: string, token: string, allowed: boolean): PlayerSearch {
  const term = text.trim();
  const [found, setFound] = useState<Found>({ term: '', players: [], failed: false });

  useEffect(() => {
    if (!allowed || term === '') return;
    const controller = new AbortController();
    const timer = setTimeout(() => {
      listPlayers(term, token, controller.signal).then(
        ({ players }) =>
          setFound({ term, players: players.filter((player) => player.name).slice(0, MAX_FOUND_PLAYERS), failed: false }),
        () => controller.signal.aborted || setFound({ term, players: [], failed: true }),
      );
    }, SEARCH_DELAY_MS);
    return () => {
      clearTimeout(timer);
      controller.abort();
    };
  }, [term, token, allowed]);

  if (!allowed || term === '') return NOTHING;
  if (found.term !== term) return { ...NOTHING, searching: true };
  return { players: found.players, searching: false, failed: found.failed };
}

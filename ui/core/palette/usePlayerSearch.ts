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
}

/**
 * The players whose names the directory finds for `text`, once typing has
 * paused. One search at a time: a newer text aborts the search under way
 * before its own starts, and only the answer for the text now typed is
 * shown. A failed search finds nobody.
 */
export function usePlayerSearch(text: string, token: string, allowed: boolean): PlayerSummary[] {
  const term = text.trim();
  const [found, setFound] = useState<Found>({ term: '', players: [] });

  useEffect(() => {
    if (!allowed || term === '') return;
    const controller = new AbortController();
    const timer = setTimeout(() => {
      listPlayers(term, token, controller.signal).then(
        ({ players }) => setFound({ term, players: players.filter((player) => player.name).slice(0, MAX_FOUND_PLAYERS) }),
        () => controller.signal.aborted || setFound({ term, players: [] }),
      );
    }, SEARCH_DELAY_MS);
    return () => {
      clearTimeout(timer);
      controller.abort();
    };
  }, [term, token, allowed]);

  return allowed && found.term === term ? found.players : [];
}

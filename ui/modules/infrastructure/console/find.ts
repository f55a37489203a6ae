// Finding text in everything the console holds, drawn or not.
import { visibleText } from './consoleLine';

export interface Match {
  /** The index of the chunk, and the match's place in its visible text. */
  chunk: number;
  start: number;
  end: number;
}

const escaped = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

/** The matches of `query` (plain text, or a regular expression) in order; undefined for a pattern that does not compile. */
export function findMatches(texts: readonly string[], query: string, regex: boolean): Match[] | undefined {
  if (query === '') return [];
  let pattern: RegExp;
  try {
    pattern = new RegExp(regex ? query : escaped(query), 'gim');
  } catch {
    return undefined;
  }
  const matches: Match[] = [];
  texts.forEach((text, chunk) => {
    for (const found of visibleText(text).matchAll(pattern)) {
      if (found[0] === '') continue;
      matches.push({ chunk, start: found.index, end: found.index + found[0].length });
    }
  });
  return matches;
}

/** One step on (1) or back (-1) from `current`, wrapping at either end. */
export const stepMatch = (current: number, count: number, direction: 1 | -1): number =>
  count === 0 ? 0 : (current + direction + count) % count;

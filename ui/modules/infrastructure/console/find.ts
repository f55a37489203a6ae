// Finding text in everything the console holds, drawn or not. Each chunk's
// matches are remembered with the pattern that found them, so that while the
// find bar is open a tick searches only the chunk it changed.
import { visibleText } from './consoleLine';

/** A place in a chunk's visible text, from and to. */
export interface Span {
  start: number;
  end: number;
}

export interface Match extends Span {
  /** The index of the chunk the match is in. */
  chunk: number;
}

/** What a search reads of a chunk: its text in pieces, as the view draws it. */
export interface Searchable {
  shown: readonly string[];
}

export interface Found {
  /** The matches of each chunk, in order. */
  spans: ReadonlyArray<readonly Span[]>;
  count: number;
}

const escaped = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
const remembered = new WeakMap<Searchable, { pattern: string; spans: Span[] }>();

function spansIn(chunk: Searchable, pattern: RegExp): Span[] {
  const known = remembered.get(chunk);
  if (known?.pattern === pattern.source) return known.spans;
  const spans: Span[] = [];
  for (const found of visibleText(chunk.shown.join('')).matchAll(pattern)) {
    if (found[0] !== '') spans.push({ start: found.index, end: found.index + found[0].length });
  }
  remembered.set(chunk, { pattern: pattern.source, spans });
  return spans;
}

/** The matches of `query` (plain text, or a regular expression) in each chunk; undefined for a pattern that does not compile. */
export function findMatches(chunks: readonly Searchable[], query: string, regex: boolean): Found | undefined {
  if (query === '') return { spans: [], count: 0 };
  let pattern: RegExp;
  try {
    pattern = new RegExp(regex ? query : escaped(query), 'gim');
  } catch {
    return undefined;
  }
  const spans = chunks.map((chunk) => spansIn(chunk, pattern));
  return { spans, count: spans.reduce((sum, inChunk) => sum + inChunk.length, 0) };
}

/** The match at `index` counted over every chunk, or undefined past the last one. */
export function matchAt(found: Found, index: number): Match | undefined {
  let rest = index;
  for (const [chunk, inChunk] of found.spans.entries()) {
    if (rest < inChunk.length) return { chunk, ...inChunk[rest] };
    rest -= inChunk.length;
  }
  return undefined;
}

/** One step on (1) or back (-1) from `current`, wrapping at either end. */
export const stepMatch = (current: number, count: number, direction: 1 | -1): number =>
  count === 0 ? 0 : (current + direction + count) % count;

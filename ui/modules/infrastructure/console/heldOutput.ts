// The console window the panel holds, and how a live answer or an earlier
// one joins it. The output is kept as chunks of lines, each answer localised
// once when it arrives, so that a tick costs work in proportion to what it
// brings, not to what is held: a full chunk is handed on as it is, and the
// last one keeps its key and earlier pieces while an answer joins it. Only a
// change of the time-zone offset walks them all again.
import type { ConsoleWindow } from './consoleApi';
import { localise, type TimeOfDay } from './localTime';

/** The panel keeps at most this many lines; past it the oldest chunks go. */
export const MAX_HELD_LINES = 100_000;
/** New output joins the last chunk until it holds this many lines. */
const CHUNK_LINES = 500;

export interface Chunk {
  /**
   * Stable for the life of the chunk, so that the view draws only what joins
   * it; keys rise from the first chunk held to the last.
   */
  key: number;
  /** Where the chunk begins in the stream. */
  start: number;
  raw: string;
  /** The localised text of each answer that joined the chunk, in order. */
  shown: readonly string[];
  lines: number;
  /** The instant of its first stamped line (or where its walk began): the reference for output put in front. */
  earliest: number;
}

export interface Held extends Omit<ConsoleWindow, 'output'> {
  chunks: Chunk[];
  lines: number;
  /** Lines let go to stay within MAX_HELD_LINES. */
  dropped: number;
  /** The time-zone offset the chunks were localised with. */
  offset: number;
}

export interface Clock {
  now: number;
  /** The viewer's time-zone offset now, in minutes, as Date.getTimezoneOffset gives it. */
  offset: number;
  format: TimeOfDay;
}

let lastKey = 0;
const nextKey = () => {
  lastKey += 1;
  return lastKey;
};

const lineCount = (text: string): number => {
  let count = 0;
  for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1)) count += 1;
  return count;
};

function chunkOf(start: number, raw: string, reference: number, format: TimeOfDay, key = nextKey()): Chunk {
  const { text, reference: earliest } = localise(raw, reference, format);
  return { key, start, raw, shown: [text], lines: lineCount(raw), earliest };
}

/** The text a chunk shows. */
export const shownText = (chunk: Pick<Chunk, 'shown'>): string => chunk.shown.join('');

/** The held output as the backend sent it. */
export const heldOutput = (held: Held): string => held.chunks.map((chunk) => chunk.raw).join('');

/** Every chunk walked again from now, last to first, as one text would be. */
function relocalised(held: Held, clock: Clock): Held {
  let reference = clock.now;
  const chunks = [...held.chunks];
  for (let index = chunks.length - 1; index >= 0; index -= 1) {
    const { text, reference: earliest } = localise(chunks[index].raw, reference, clock.format);
    chunks[index] = { ...chunks[index], key: lastKey + 1 + index, shown: [text], earliest };
    reference = earliest;
  }
  lastKey += chunks.length;
  return { ...held, chunks, offset: clock.offset };
}

/** `fresh` added after the held chunks: into the last one while it has room, otherwise as a chunk of its own. */
function appended(chunks: Chunk[], fresh: Chunk): Chunk[] {
  const last = chunks.at(-1);
  if (last === undefined || last.lines >= CHUNK_LINES) return [...chunks, fresh];
  const joined = { ...last, raw: last.raw + fresh.raw, shown: [...last.shown, ...fresh.shown], lines: last.lines + fresh.lines };
  return [...chunks.slice(0, -1), joined];
}

/** A live answer: it replaces the held window unless it continues it on the same stream, where it is appended. */
export function withLive(held: Held | undefined, answer: ConsoleWindow, clock: Clock): Held {
  const { output, ...window } = answer;
  const continues = held !== undefined && answer.stream === held.stream && answer.start === held.end;
  // Walked again before the new chunk is made, so that its key stays the highest.
  const current = continues && held.offset !== clock.offset ? relocalised(held, clock) : held;
  const fresh = output === '' ? undefined : chunkOf(answer.start, output, clock.now, clock.format);
  if (!continues || current === undefined) {
    return { ...window, chunks: fresh ? [fresh] : [], lines: fresh?.lines ?? 0, dropped: 0, offset: clock.offset };
  }
  if (fresh === undefined) return { ...current, ...window, start: current.start };
  let chunks = appended(current.chunks, fresh);
  let lines = current.lines + fresh.lines;
  let dropped = current.dropped;
  let first = 0;
  while (lines > MAX_HELD_LINES && first < chunks.length - 1) {
    lines -= chunks[first].lines;
    dropped += chunks[first].lines;
    first += 1;
  }
  chunks = first > 0 ? chunks.slice(first) : chunks;
  return { ...current, ...window, chunks, start: first > 0 ? chunks[0].start : current.start, lines, dropped };
}

/**
 * An answer to "Load earlier output", put in front when it ends where the
 * held window starts on the same stream; otherwise the held window as it was.
 */
export function withEarlier(held: Held | undefined, answer: ConsoleWindow, clock: Clock): Held | undefined {
  if (!fitsInFront(held, answer)) return held;
  const reference = held.chunks[0]?.earliest ?? clock.now;
  const key = held.chunks.length > 0 ? held.chunks[0].key - 1 : nextKey();
  const chunk = chunkOf(answer.start, answer.output, reference, clock.format, key);
  return { ...held, start: answer.start, chunks: [chunk, ...held.chunks], lines: held.lines + chunk.lines };
}

/** The earlier answer carries output that ends where the held window starts, on its stream. */
export function fitsInFront(held: Held | undefined, answer: ConsoleWindow): held is Held {
  return held !== undefined && answer.output !== '' && answer.stream === held.stream && answer.end === held.start;
}

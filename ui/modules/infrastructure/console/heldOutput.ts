// The console window the panel holds, and how a live answer or an earlier
// one joins it. The output is kept as chunks of lines, each localised once
// when it arrives, so that a tick costs work in proportion to what it brings,
// not to what is held; only a change of the time-zone offset walks them all
// again.
import type { ConsoleWindow } from './consoleApi';
import { localise, type TimeOfDay } from './localTime';

/** The panel keeps at most this many lines; past it the oldest chunks go. */
export const MAX_HELD_LINES = 100_000;
/** New output joins the last chunk until it holds this many lines. */
const CHUNK_LINES = 500;

export interface Chunk {
  /** Stable while the chunk's text stays the same: the view draws each chunk once. */
  key: string;
  /** Where the chunk begins in the stream. */
  start: number;
  raw: string;
  shown: string;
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

let chunkCount = 0;

const lineCount = (text: string): number => {
  let count = 0;
  for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1)) count += 1;
  return count;
};

function chunkOf(start: number, raw: string, reference: number, format: TimeOfDay): Chunk {
  const { text, reference: earliest } = localise(raw, reference, format);
  chunkCount += 1;
  return { key: `c${chunkCount}`, start, raw, shown: text, lines: lineCount(raw), earliest };
}

const heldOf = ({ output: _output, ...window }: ConsoleWindow, chunks: Chunk[], clock: Clock, dropped = 0): Held => ({
  ...window,
  chunks,
  lines: chunks.reduce((sum, chunk) => sum + chunk.lines, 0),
  dropped,
  offset: clock.offset,
});

/** The held output as the backend sent it. */
export const heldOutput = (held: Held): string => held.chunks.map((chunk) => chunk.raw).join('');

/** Every chunk walked again from now, last to first, as one text would be. */
function relocalised(held: Held, clock: Clock): Held {
  let reference = clock.now;
  const chunks = [...held.chunks];
  for (let index = chunks.length - 1; index >= 0; index -= 1) {
    const { text, reference: earliest } = localise(chunks[index].raw, reference, clock.format);
    chunks[index] = { ...chunks[index], key: `${chunks[index].key}r`, shown: text, earliest };
    reference = earliest;
  }
  return { ...held, chunks, offset: clock.offset };
}

/** A live answer: it replaces the held window unless it continues it on the same stream, where it is appended. */
export function withLive(held: Held | undefined, answer: ConsoleWindow, clock: Clock): Held {
  const fresh = answer.output === '' ? [] : [chunkOf(answer.start, answer.output, clock.now, clock.format)];
  if (held === undefined || answer.stream !== held.stream || answer.start !== held.end) {
    return heldOf(answer, fresh, clock);
  }
  const current = held.offset === clock.offset ? held : relocalised(held, clock);
  let chunks = current.chunks;
  const last = chunks.at(-1);
  if (fresh.length > 0 && last !== undefined && last.lines < CHUNK_LINES) {
    const joined = { ...last, key: fresh[0].key, raw: last.raw + fresh[0].raw, shown: last.shown + fresh[0].shown, lines: last.lines + fresh[0].lines };
    chunks = [...chunks.slice(0, -1), joined];
  } else {
    chunks = [...chunks, ...fresh];
  }
  let lines = current.lines + (fresh[0]?.lines ?? 0);
  let dropped = current.dropped;
  let first = 0;
  while (lines > MAX_HELD_LINES && first < chunks.length - 1) {
    lines -= chunks[first].lines;
    dropped += chunks[first].lines;
    first += 1;
  }
  chunks = first > 0 ? chunks.slice(first) : chunks;
  return { ...heldOf(answer, chunks, clock, dropped), start: first > 0 ? chunks[0].start : held.start, lines };
}

/**
 * An answer to "Load earlier output", put in front when it ends where the
 * held window starts on the same stream; otherwise the held window as it was.
 */
export function withEarlier(held: Held | undefined, answer: ConsoleWindow, clock: Clock): Held | undefined {
  if (!fitsInFront(held, answer)) return held;
  const reference = held.chunks[0]?.earliest ?? clock.now;
  const chunk = chunkOf(answer.start, answer.output, reference, clock.format);
  return { ...held, start: answer.start, chunks: [chunk, ...held.chunks], lines: held.lines + chunk.lines };
}

/** The earlier answer carries output that ends where the held window starts, on its stream. */
export function fitsInFront(held: Held | undefined, answer: ConsoleWindow): held is Held {
  return held !== undefined && answer.output !== '' && answer.stream === held.stream && answer.end === held.start;
}

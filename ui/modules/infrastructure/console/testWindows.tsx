// Console windows for the tests and the benches: `output` from `start` on
// one stream, live; and the benches' output, held and joined tick by tick.
import type { ConsoleWindow } from './consoleApi';
import { ConsoleOutput } from './ConsoleOutput';
import { withLive, type Clock, type Held } from './heldOutput';
import { timeOfDay } from './localTime';

export const consoleWindow = (start: number, output: string, fields: Partial<ConsoleWindow> = {}): ConsoleWindow => ({
  stream: 's',
  start,
  end: start + output.length,
  oldest: 0,
  output,
  connected: true,
  canSend: true,
  ...fields,
});

/** Lines of one read while output is filled in, as a 64 KiB window brings them. */
export const READ_LINES = 1_000;
export const TICK_LINES = 20;
/** A chunk's worth of ticks. */
export const CYCLE_TICKS = 25;
export const benchClock: Clock = { now: Date.parse('2026-03-01T12:00:00Z'), offset: 0, format: timeOfDay('UTC') };
const LEVELS = ['INFO', 'INFO', 'INFO', 'WARN'];

/** `count` stamped lines from line `from` on, every fourth a warning. */
export function benchLines(from: number, count: number): string {
  let text = '';
  for (let index = from; index < from + count; index += 1) {
    const time = `11:${String(Math.floor(index / 60) % 60).padStart(2, '0')}:${String(index % 60).padStart(2, '0')}`;
    text += `[${time}] [Server thread/${LEVELS[index % 4]}]: Line ${index} of the bench, <Liv> says hello\n`;
  }
  return text;
}

/** The held output after each live read that brings `count` lines, a thousand at a time. */
export function heldReads(count: number): Held[] {
  const reads: Held[] = [];
  for (let from = 0; from < count; from += READ_LINES) {
    const held = reads.at(-1);
    reads.push(withLive(held, consoleWindow(held?.end ?? 0, benchLines(from, Math.min(READ_LINES, count - from))), benchClock));
  }
  return reads;
}

/**
 * The ticks after `base`, each giving the held output: each joins 20 lines,
 * as a live read does, until a chunk's worth has joined; then the next starts
 * again from `base`, so that the count held stays the one named.
 */
export function liveTicks(base: Held): () => Held {
  let held = base;
  let ticks = 0;
  return () => {
    const from = ticks % CYCLE_TICKS === 0 ? base : held;
    const first = base.lines + (ticks % CYCLE_TICKS) * TICK_LINES;
    held = withLive(from, consoleWindow(from.end, benchLines(first, TICK_LINES)), benchClock);
    ticks += 1;
    return held;
  };
}

/** The output area alone, following, as the benches draw it. */
export const heldView = (held: Held) => (
  <ConsoleOutput
    chunks={held.chunks}
    preview=""
    waiting=""
    follow
    onFollowOff={() => {}}
    anchor={undefined}
    onAnchored={() => {}}
    height={{ current: () => 0 }}
    mark={undefined}
  />
);

import { describe, expect, it } from 'vitest';
import { heldOutput, MAX_HELD_LINES, withEarlier, withLive, type Clock, type Held } from './heldOutput';
import { timeOfDay } from './localTime';
import { consoleWindow } from './testWindows';

const clock: Clock = { now: Date.parse('2026-03-01T12:00:00Z'), offset: 0, format: timeOfDay('UTC') };
const window = consoleWindow;
const linesOf = (from: number, count: number) => Array.from({ length: count }, (_, index) => `line ${from + index}\n`).join('');

describe('the held output', () => {
  it('keeps at most 100 000 lines, letting the oldest chunks go and starting where the first kept one does', () => {
    let held: Held | undefined;
    let end = 0;
    for (let from = 0; from < MAX_HELD_LINES + 2_500; from += 1_000) {
      const output = linesOf(from, 1_000);
      held = withLive(held, window(end, output), clock);
      end += output.length;
    }
    expect(held!.lines).toBeLessThanOrEqual(MAX_HELD_LINES);
    expect(held!.lines + held!.dropped).toBe(MAX_HELD_LINES + 3_000);
    expect(held!.start).toBe(held!.chunks[0].start);
    expect(heldOutput(held!).startsWith(`line ${held!.dropped}\n`)).toBe(true);
    expect(heldOutput(held!).endsWith(`line ${MAX_HELD_LINES + 2_999}\n`)).toBe(true);
  });

  it('joins small answers into the last chunk under its key, and a tick hands every other chunk and piece on as it was', () => {
    let held = withLive(undefined, window(0, linesOf(0, 600)), clock);
    held = withLive(held, window(held.end, linesOf(600, 2)), clock);
    const [full, last] = held.chunks;
    held = withLive(held, window(held.end, linesOf(602, 3)), clock);
    expect(held.chunks).toHaveLength(2);
    expect(held.chunks[0]).toBe(full);
    expect(held.chunks[1].key).toBe(last.key);
    expect(held.chunks[1].shown[0]).toBe(last.shown[0]);
    expect([held.chunks[1].lines, held.lines]).toEqual([5, 605]);
    expect(heldOutput(held)).toBe(linesOf(0, 605));
  });

  it('keys rise from the first chunk to the last through appends, output put in front and a new time-zone offset', () => {
    const keys = (held: Held) => held.chunks.map((chunk) => chunk.key);
    const rising = (held: Held) => keys(held).every((key, index, all) => index === 0 || all[index - 1] < key);
    let held = withLive(undefined, window(1_000, linesOf(0, 600)), clock);
    held = withLive(held, window(held.end, linesOf(600, 600)), clock);
    held = withEarlier(held, window(1_000 - linesOf(0, 10).length, linesOf(0, 10)), clock)!;
    expect([keys(held).length, rising(held)]).toEqual([3, true]);
    held = withLive(held, window(held.end, linesOf(1_200, 10)), { ...clock, offset: -60 });
    expect([keys(held).length, rising(held)]).toEqual([4, true]);
  });

  it('puts earlier output in front only when it ends at the held start on the same stream', () => {
    const held = withLive(undefined, window(10, 'b\n'), clock);
    expect(heldOutput(withEarlier(held, window(8, 'a\n'), clock)!)).toBe('a\nb\n');
    expect(withEarlier(held, window(7, 'a\n'), clock)).toBe(held);
    expect(withEarlier(held, window(8, 'a\n', { stream: 't' }), clock)).toBe(held);
  });
});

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

  it('joins small answers into one chunk, and each tick touches the last chunk only', () => {
    let held = withLive(undefined, window(0, linesOf(0, 2)), clock);
    const first = held.chunks[0];
    held = withLive(held, window(held.end, linesOf(2, 3)), clock);
    expect(held.chunks).toHaveLength(1);
    expect(held.chunks[0].key).not.toBe(first.key);
    expect(heldOutput(held)).toBe(linesOf(0, 5));
  });

  it('puts earlier output in front only when it ends at the held start on the same stream', () => {
    const held = withLive(undefined, window(10, 'b\n'), clock);
    expect(heldOutput(withEarlier(held, window(8, 'a\n'), clock)!)).toBe('a\nb\n');
    expect(withEarlier(held, window(7, 'a\n'), clock)).toBe(held);
    expect(withEarlier(held, window(8, 'a\n', { stream: 't' }), clock)).toBe(held);
  });
});

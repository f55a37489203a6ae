// The cost of one live tick that appends 20 lines, with 1 000 and with
// 100 000 lines held, to be read as a ratio of the two in one run:
// `npx vitest bench modules/infrastructure/console --run`.
import { render } from '@testing-library/preact';
import { bench, describe } from 'vitest';
import { ConsoleOutput } from './ConsoleOutput';
import { withLive, type Clock, type Held } from './heldOutput';
import { timeOfDay } from './localTime';
import { consoleWindow } from './testWindows';

const clock: Clock = { now: Date.parse('2026-03-01T12:00:00Z'), offset: 0, format: timeOfDay('UTC') };
const LEVELS = ['INFO', 'INFO', 'INFO', 'WARN'];

function lines(from: number, count: number): string {
  let text = '';
  for (let index = from; index < from + count; index += 1) {
    const seconds = String(index % 60).padStart(2, '0');
    text += `[11:${String(Math.floor(index / 60) % 60).padStart(2, '0')}:${seconds}] [Server thread/${LEVELS[index % 4]}]: Line ${index} of the bench, <Liv> says hello\n`;
  }
  return text;
}

const windowOf = (start: number, output: string) => consoleWindow(start, output);

/** `count` lines held, as live reads of 1 000 lines each brought them. */
function heldOf(count: number): Held {
  let held: Held | undefined;
  for (let from = 0; from < count; from += 1_000) {
    const output = lines(from, Math.min(1_000, count - from));
    held = withLive(held, windowOf(held?.end ?? 0, output), clock);
  }
  return held!;
}

/** A mounted output area holding `count` lines; each call appends 20 more to it and draws them. */
function tickOn(count: number) {
  let base: Held;
  let view: ReturnType<typeof render> | undefined;
  const draw = (held: Held) => (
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
  const newLines = windowOf(0, lines(count, 20));
  return {
    tick: () => view!.rerender(draw(withLive(base, { ...newLines, start: base.end, end: base.end + newLines.output.length }, clock))),
    options: {
      setup: () => {
        base = heldOf(count);
        view = render(draw(base));
      },
      teardown: () => view?.unmount(),
    },
  };
}

describe('console live tick', () => {
  const time = 3_000;
  const small = tickOn(1_000);
  const large = tickOn(100_000);
  bench('append 20 lines to 1 000 held', small.tick, { time, ...small.options });
  bench('append 20 lines to 100 000 held', large.tick, { time, ...large.options });
});

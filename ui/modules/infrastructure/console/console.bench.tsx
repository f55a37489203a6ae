// The cost of one live tick that appends 20 lines, with 1 000 and with
// 100 000 lines held, read as ratios of medians in one run:
// `node test/benchRatios.mjs modules/infrastructure/console`.
//
// Ticks follow each other as live reads do, so the 20 lines join the last
// chunk until it is full. Every 25th tick (a chunk's worth of lines) starts
// again from the lines held at first, so that the count held stays the one
// named; 100 000 held stays there by itself, letting the oldest chunk go.
// The medians pass over those ticks.
import { fireEvent, render, screen } from '@testing-library/preact';
import { bench, describe, vi } from 'vitest';
import { fakeBackend, ok } from '../../../test/fakeBackend';
import { renderModule } from '../../../test/renderModule';
import { elapse } from '../../../test/time';
import { serverRequest } from '../serversApi';
import { LIVE_INTERVAL_MS, type ConsoleWindow } from './consoleApi';
import { MAX_HELD_LINES, type Held } from './heldOutput';
import { ServerConsole } from './ServerConsole';
import { benchLines, consoleWindow, CYCLE_TICKS, heldReads, heldView, liveTicks, READ_LINES, TICK_LINES } from './testWindows';

// Only the poll's timer and Date are faked: the stopwatch keeps real time.
vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'Date'] });

/** The reads that bring `count` lines on `stream`, a thousand at a time, then 20 at a time. */
function readsFrom(count: number, stream: string) {
  let end = 0;
  let sent = 0;
  return (): ConsoleWindow => {
    const size = sent < count ? Math.min(READ_LINES, count - sent) : TICK_LINES;
    const window = consoleWindow(end, benchLines(sent, size), { stream });
    sent += size;
    end = window.end;
    return window;
  };
}

/** The output area alone, holding `count` lines; each call joins 20 more to it and draws them. */
function outputTicks(count: number) {
  let next: () => Held;
  let view: ReturnType<typeof render> | undefined;
  return {
    tick: () => view!.rerender(heldView(next())),
    options: {
      setup: () => {
        const base = heldReads(count).at(-1)!;
        next = liveTicks(base);
        view = render(heldView(base));
      },
      teardown: () => view?.unmount(),
    },
  };
}

/**
 * The whole panel over a backend holding `count` lines, the find bar open
 * on `find` when given; each call lets one live read of 20 lines come in.
 */
function panelTicks(count: number, find?: string) {
  let view: ReturnType<typeof renderModule> | undefined;
  let ticks = 0;
  let streams = 0;
  let next: () => ConsoleWindow;
  const restart = () => {
    streams += 1;
    next = readsFrom(count, `s${streams}`);
  };
  return {
    tick: async () => {
      ticks += 1;
      // Past its limit the panel lets the oldest lines go by itself; a smaller count starts on a new stream.
      if (count < MAX_HELD_LINES && ticks % CYCLE_TICKS === 0) restart();
      await elapse(LIVE_INTERVAL_MS);
    },
    options: {
      setup: async () => {
        ticks = 0;
        restart();
        fakeBackend().answer('GET /staff/game/servers/eclair/console', () => ok(next()));
        view = renderModule(
          <ServerConsole token="t" serverKey="eclair" allowed operator fullConsole request={serverRequest} preview="" />,
        );
        for (let read = 0; read < Math.ceil(count / READ_LINES); read += 1) await elapse(read === 0 ? 0 : LIVE_INTERVAL_MS);
        if (find !== undefined) {
          fireEvent.keyDown(screen.getByRole('log'), { key: 'f', ctrlKey: true });
          fireEvent.input(screen.getByRole('searchbox'), { target: { value: find } });
        }
      },
      teardown: () => {
        view?.unmount();
        vi.unstubAllGlobals();
      },
    },
  };
}

// A long warm-up, so that the first bench of the file does not pay for the engine's compiling.
const timing = { time: 3_000, warmupTime: 1_000 };
const sizes: Array<[string, number]> = [
  ['1 000 held (baseline)', 1_000],
  ['100 000 held', 100_000],
];

describe('console live tick of 20 lines, the output area', () => {
  for (const [name, count] of sizes) {
    const { tick, options } = outputTicks(count);
    bench(name, tick, { ...timing, ...options });
  }
});

describe('console live tick of 20 lines, the whole panel', () => {
  for (const [name, count] of sizes) {
    const { tick, options } = panelTicks(count);
    bench(name, tick, { ...timing, ...options });
  }
});

describe('console live tick of 20 lines, the whole panel with the find bar open on a word of every line', () => {
  for (const [name, count] of sizes) {
    const { tick, options } = panelTicks(count, 'hello');
    bench(name, tick, { ...timing, ...options });
  }
});

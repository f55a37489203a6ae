import { render } from '@testing-library/preact';
import { describe, expect, it } from 'vitest';
import { ConsoleOutput } from './ConsoleOutput';
import { shownText, withEarlier, withLive, type Held } from './heldOutput';
import { benchClock, consoleWindow } from './testWindows';

const linesOf = (from: number, count: number) => Array.from({ length: count }, (_, index) => `line ${from + index}\n`).join('');
const blocks = (container: Element) => [...container.querySelectorAll('.infra-console-chunk')];

/** Forty chunks of 500 lines, as forty live reads bring them: more than one group of blocks. */
function forty(): Held {
  let held: Held | undefined;
  for (let read = 0; read < 40; read += 1) held = withLive(held, consoleWindow(held?.end ?? 100_000, linesOf(read * 500, 500)), benchClock);
  return held!;
}

describe('the output area over many chunks', () => {
  const draw = (held: Held, mark?: { chunk: number; start: number; end: number }) => (
    <ConsoleOutput
      chunks={held.chunks}
      preview=""
      waiting=""
      follow={false}
      onFollowOff={() => {}}
      anchor={undefined}
      onAnchored={() => {}}
      height={{ current: () => 0 }}
      mark={mark}
    />
  );

  it('draws every chunk in order, keeps each drawn block through ticks, output put in front and the oldest let go, and marks the match in its own block', () => {
    let held = forty();
    const view = render(draw(held));
    const drawn = blocks(view.container);
    expect(drawn).toHaveLength(40);

    const earlier = linesOf(-500, 500);
    held = withEarlier(held, consoleWindow(held.start - earlier.length, earlier), benchClock)!;
    expect(held.chunks).toHaveLength(41);
    held = withLive(held, consoleWindow(held.end, linesOf(20_000, 20)), benchClock);
    held = { ...held, chunks: held.chunks.slice(2) };
    const at = shownText(held.chunks[30]).indexOf('line 15750');
    view.rerender(draw(held, { chunk: 30, start: at, end: at + 'line 15750'.length }));

    expect(view.container.textContent).toBe(held.chunks.map(shownText).join(''));
    const kept = blocks(view.container).slice(0, 39).map((block, index) => block === drawn[index + 1]);
    expect(kept).not.toContain(false);
    const mark = view.container.querySelector('mark');
    expect([mark?.textContent, mark && blocks(view.container).indexOf(mark.closest('.infra-console-chunk')!)]).toEqual(['line 15750', 30]);
  });
});

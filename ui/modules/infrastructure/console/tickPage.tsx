// The output area in a real engine for e2e/bench/console-tick.mjs: `mount`
// holds a number of lines, `ticks` times live ticks of 20 lines each, from
// the state update through drawing to the layout that following the bottom
// reads; the frame is painted between ticks, outside the timing.
import { render } from 'preact';
import type { Held } from './heldOutput';
import { heldReads, heldView, liveTicks } from './testWindows';
import '../host/HostView.css';
import './Console.css';

let next: (() => Held) | undefined;
const root = document.getElementById('output')!;
const painted = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));

const bench = {
  /** Draws the reads that bring `count` lines one by one, each painted at the bottom as it came. */
  async mount(count: number): Promise<void> {
    const reads = heldReads(count);
    for (const held of reads) {
      render(heldView(held), root);
      await painted();
    }
    next = liveTicks(reads.at(-1)!);
  },
  /** Each tick's milliseconds. */
  async ticks(count: number): Promise<number[]> {
    const times: number[] = [];
    for (let tick = 0; tick < count; tick += 1) {
      const start = performance.now();
      render(heldView(next!()), root);
      times.push(performance.now() - start);
      await painted();
    }
    return times;
  },
};

Object.assign(window, { consoleBench: bench });

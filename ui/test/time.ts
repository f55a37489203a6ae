// Fake time for the page tests, and the check that a view leaves no timer behind.
import { act } from '@testing-library/preact';
import { afterEach, beforeEach, expect, vi } from 'vitest';

/** Fake timers for every test of the file; real ones and real globals again after each. */
export function useFakeTime(): void {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.useRealTimers();
  });
}

/**
 * Lets fake time pass, and the answers and renders that are due with it. A
 * second round lets what the first round's renders set off (a stopped poll's
 * aborted request, say) run to its end as well.
 */
export async function elapse(ms = 0): Promise<void> {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
  await act(async () => {
    await vi.advanceTimersByTimeAsync(0);
  });
}

/** Runs `leave` (an unmount, a sign-out) and expects as many timers as before `start`. */
export async function expectNoTimerLeft(start: () => Promise<unknown> | unknown, leave: () => Promise<unknown> | unknown) {
  const before = vi.getTimerCount();
  await start();
  await leave();
  expect(vi.getTimerCount()).toBe(before);
}

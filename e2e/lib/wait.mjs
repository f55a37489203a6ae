// Waiting on a condition instead of sleeping.
import { setTimeout as delay } from 'node:timers/promises';

/**
 * Calls `probe` until it returns something truthy and resolves to that.
 * A probe that throws counts as "not yet"; after `timeoutMs` the wait fails
 * naming `what` and the last value or error seen.
 */
export async function waitFor(probe, { timeoutMs = 10_000, intervalMs = 100, what = 'a condition' } = {}) {
  const deadline = Date.now() + timeoutMs;
  let last;
  for (;;) {
    try {
      const value = await probe();
      if (value) return value;
      last = value;
    } catch (failure) {
      last = failure;
    }
    if (Date.now() >= deadline) {
      const seen = last instanceof Error ? last.message : JSON.stringify(last);
      throw new Error(`timed out after ${timeoutMs} ms waiting for ${what} (last seen: ${seen})`);
    }
    await delay(intervalMs);
  }
}

import { afterEach, describe, expect, it, vi } from 'vitest';
import { ORIGIN_REFUSED } from './endpoint';

// Starts the page's entry afresh, as the built page does, with `origin` as the
// build-time backend origin and an empty `root` to draw into.
async function startPage(origin: string) {
  vi.resetModules();
  vi.stubEnv('VITE_VELMORA_API_URL', origin);
  const root = document.createElement('div');
  root.id = 'root';
  document.body.append(root);
  const started = await import('./main').then(
    () => 'started',
    (failure: Error) => failure.message,
  );
  return { started, drawn: root.childElementCount > 0 };
}

afterEach(() => {
  document.getElementById('root')?.remove();
  vi.unstubAllEnvs();
});

describe('page entry', () => {
  it.each([
    ['stops with the refusal before drawing for a plain-HTTP remote origin', 'http://api.example', ORIGIN_REFUSED, false],
    ['draws the console for a loopback origin', 'http://127.0.0.1:8787', 'started', true],
  ])('%s', async (_, origin, started, drawn) => {
    expect(await startPage(origin)).toEqual({ started, drawn });
  });
});

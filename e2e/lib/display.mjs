// A virtual X display of its own for each test run, with a window manager
// where the test needs one (size limits, closing, full screen).
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { poll, start, stop } from './processes.mjs';

const run = promisify(execFile);

/** Resolves to `{ name, env, stop() }`: the display's name (":N") and an environment that uses it. */
export async function startDisplay({ windowManager = true, size = '1920x1080' } = {}) {
  // -displayfd: Xvfb picks a free display number itself and reports it, so
  // parallel runs never collide.
  const xvfb = start('Xvfb', ['-displayfd', '3', '-screen', '0', `${size}x24`, '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  let reported = '';
  xvfb.stdio[3].on('data', (chunk) => (reported += chunk));
  const number = await poll(() => /^(\d+)\n/.exec(reported)?.[1], { what: 'Xvfb to start' }).catch((error) => {
    throw new Error(`${error.message}: ${xvfb.stderrText}`);
  });

  const env = { ...process.env, DISPLAY: `:${number}`, NO_AT_BRIDGE: '1' };
  delete env.WAYLAND_DISPLAY;
  const processes = [xvfb];
  if (windowManager) {
    processes.unshift(start('openbox', ['--sm-disable'], { env }));
    await poll(() => run('wmctrl', ['-m'], { env }).then(() => true, () => false), { what: 'openbox to start' });
  }
  return {
    name: env.DISPLAY,
    env,
    async stop() {
      for (const p of processes) await stop(p);
    },
  };
}

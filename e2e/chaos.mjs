// The chaos run (suite/chaos.test.mjs) by hand, for as long as asked: in
// Chromium against a devserver of its own, the minutes spread over the pages.
// Not part of `make test`, which runs a short window a page.
//
//   node e2e/chaos.mjs [BUILD_DIR] [--minutes N] [--seed S]
// BUILD_DIR (default build/) as lib/measureTarget.mjs says.
import { spawn } from 'node:child_process';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromiumTarget } from './lib/measureTarget.mjs';

const args = process.argv.slice(2);
function option(name, fallback) {
  const at = args.indexOf(name);
  const value = at >= 0 ? Number(args.splice(at, 2)[1]) : fallback;
  if (!(value > 0)) throw new Error(`${name} needs a positive number`);
  return value;
}
const minutes = option('--minutes', 10);
const seed = option('--seed', 1);
const { devserverBinary, page, port } = chromiumTarget(resolve(args[0] ?? 'build'));

const child = spawn(process.execPath, [join(dirname(fileURLToPath(import.meta.url)), 'suite', 'run.mjs')], {
  env: {
    ...process.env,
    E2E_ENGINE: 'chromium',
    E2E_DEVSERVER_PORT: String(port),
    TESSARON_DEVSERVER: devserverBinary,
    TESSARON_DIST_E2E: page,
    E2E_ONLY: 'chaos.test.mjs',
    E2E_CHAOS_MINUTES: String(minutes),
    E2E_CHAOS_SEED: String(seed),
  },
  stdio: 'inherit',
});
child.once('exit', (code, signal) => process.exit(code ?? (signal ? 1 : 0)));

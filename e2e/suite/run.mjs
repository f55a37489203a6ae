// Runs the WebDriver suite on one engine: E2E_ENGINE=webkit (the real shell
// through WebKitWebDriver under Xvfb) or E2E_ENGINE=chromium (Debian's
// Chromium with the built page on loopback). It starts the run's one
// devserver on E2E_DEVSERVER_PORT, the port the engine's page is built for
// (and, for Chromium, the page's static server), then the test files one
// after another; each file opens its own browser session.
//
//   E2E_ENGINE=chromium E2E_DEVSERVER_PORT=18788 TESSARON_DEVSERVER=... TESSARON_DIST_E2E=... node e2e/suite/run.mjs
//   E2E_ENGINE=webkit E2E_DEVSERVER_PORT=18787 TESSARON_DEVSERVER=... TESSARON_AUTOMATION_SHELL=... node e2e/suite/run.mjs
// Further arguments are passed to `node --test` (e.g. --test-name-pattern=notices);
// E2E_ONLY=chaos.test.mjs runs that one file.
import { spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startDevserver } from '../lib/devserver.mjs';
import { serveFolder } from '../lib/static-server.mjs';
import { startDisplay } from './engines.mjs';

const here = dirname(fileURLToPath(import.meta.url));

function required(name) {
  const value = process.env[name];
  if (!value) {
    console.error(`e2e: ${name} is not set`);
    process.exit(2);
  }
  return value;
}

const engine = required('E2E_ENGINE');
if (engine !== 'webkit' && engine !== 'chromium') {
  console.error(`e2e: E2E_ENGINE must be webkit or chromium, not ${engine}`);
  process.exit(2);
}

const cleanups = [];
const cleanUp = async () => {
  while (cleanups.length) await cleanups.pop()().catch((failure) => console.error('e2e: clean-up:', failure));
};

async function main() {
  // Evidence of failed tests is kept per run only.
  if (process.env.E2E_ARTIFACTS) rmSync(process.env.E2E_ARTIFACTS, { recursive: true, force: true });
  let env = { ...process.env };
  let allowOrigins = [];
  if (engine === 'chromium') {
    const site = await serveFolder(required('TESSARON_DIST_E2E'));
    cleanups.push(site.close);
    env.E2E_PAGE_URL = `${site.origin}/`;
    env.E2E_PAGE_ORIGIN = site.origin;
    allowOrigins = [site.origin];
  } else {
    required('TESSARON_AUTOMATION_SHELL');
    const display = await startDisplay();
    cleanups.push(display.stop);
    env = { ...display.env };
    env.E2E_PAGE_ORIGIN = 'tessaron://localhost';
  }
  const devserver = await startDevserver(required('TESSARON_DEVSERVER'), {
    port: Number(required('E2E_DEVSERVER_PORT')),
    allowOrigins,
  });
  cleanups.push(devserver.stop);
  env.E2E_BACKEND_ORIGIN = devserver.backend.origin;
  env.E2E_DEMO_PASSWORD = devserver.password;

  // Downloads land here: the shell saves without asking, Chromium by its preferences.
  env.E2E_DOWNLOAD_DIR = mkdtempSync(join(tmpdir(), 'tessaron-downloads-'));
  env.TESSARON_DOWNLOAD_DIR = env.E2E_DOWNLOAD_DIR;
  cleanups.push(async () => rmSync(env.E2E_DOWNLOAD_DIR, { recursive: true, force: true }));

  const only = process.env.E2E_ONLY;
  const files = readdirSync(here)
    .filter((name) => name.endsWith('.test.mjs') && (!only || name === only))
    .sort()
    .map((name) => join(here, name));
  const child = spawn(
    process.execPath,
    ['--test', '--test-concurrency=1', ...process.argv.slice(2), ...files],
    { env, stdio: 'inherit' },
  );
  const stopChild = () => child.kill('SIGTERM');
  process.once('SIGTERM', stopChild);
  process.once('SIGINT', stopChild);
  const status = await new Promise((resolve) => child.once('exit', (code, signal) => resolve(code ?? (signal ? 1 : 0))));
  if (status !== 0) {
    const tail = readFileSync(devserver.logFile, 'utf8').split('\n').slice(-40).join('\n');
    console.error(`e2e (${engine}): failed; the devserver's last words:\n${tail}`);
  }
  return status;
}

let status = 1;
try {
  status = await main();
} catch (failure) {
  console.error(`e2e (${engine}):`, failure);
} finally {
  await cleanUp();
}
process.exit(status);

// The test devserver: one process per run with the demo seed and the test
// controls, and `Backend`, the client of its REST interface and of its
// "/__test/" controls that the tests speak through.
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { createWriteStream, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createConnection } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { waitFor } from './wait.mjs';

const DEVSERVER_HOST = '127.0.0.1';

function portInUse(host, port) {
  return new Promise((resolve) => {
    const socket = createConnection({ host, port });
    socket.once('connect', () => (socket.destroy(), resolve(true)));
    socket.once('error', () => resolve(false));
  });
}

/**
 * Starts `binary` on 127.0.0.1:`port` (the port the page under test is built
 * for) with a fresh database, the demo seed, the test controls and a random
 * demo password, and waits until it answers. `allowOrigins` are added to the
 * devserver's CORS origins. Resolves to `{ backend, password, stop() }`.
 */
export async function startDevserver(binary, { port, allowOrigins = [] }) {
  if (!Number.isInteger(port) || port <= 0) throw new Error(`the devserver needs a port, not ${port}`);
  if (await portInUse(DEVSERVER_HOST, port)) {
    throw new Error(`port ${port} is taken: another devserver or e2e run is still running`);
  }
  const folder = mkdtempSync(join(tmpdir(), 'tessaron-e2e-'));
  const password = randomBytes(12).toString('base64url');
  const args = [
    '--listen', `${DEVSERVER_HOST}:${port}`,
    '--db', join(folder, 'devserver.db'),
    '--seed', 'demo',
    '--test-control',
    ...allowOrigins.flatMap((origin) => ['--allow-origin', origin]),
  ];
  const logFile = join(folder, 'devserver.log');
  const log = createWriteStream(logFile);
  // The password goes by environment, so that it stays out of the process list.
  const env = { ...process.env, TESSARON_DEMO_PASSWORD: password };
  const child = spawn(binary, args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
  child.stdout.pipe(log);
  child.stderr.pipe(log);
  let exited = null;
  const exit = new Promise((resolve) => child.once('exit', (code, signal) => resolve((exited = code ?? signal))));
  const early = exit.then((status) => {
    throw new Error(`the devserver exited (${status}):\n${readFileSync(logFile, 'utf8')}`);
  });

  const backend = new Backend(`http://${DEVSERVER_HOST}:${port}`, password);
  const stop = async () => {
    if (exited === null) {
      child.kill('SIGTERM');
      const forced = setTimeout(() => child.kill('SIGKILL'), 5_000);
      await exit;
      clearTimeout(forced);
    }
    rmSync(folder, { recursive: true, force: true });
  };
  try {
    const ready = waitFor(() => backend.health(), { timeoutMs: 20_000, what: 'the devserver to answer /health' });
    await Promise.race([ready, early]);
  } catch (failure) {
    await stop();
    throw failure;
  }
  return { backend, password, stop, logFile };
}

/**
 * The devserver as the tests see it: its REST interface as an outsider
 * (a forged request, a check of what the page did) and its test controls.
 */
export class Backend {
  constructor(origin, password) {
    this.origin = origin;
    this.password = password;
  }

  async #fetch(path, { method = 'GET', token, body, origin } = {}) {
    const headers = {};
    if (token) headers.Authorization = `Bearer ${token}`;
    if (body !== undefined) headers['Content-Type'] = 'application/json';
    if (origin) headers.Origin = origin;
    const response = await fetch(this.origin + path, {
      method,
      headers,
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(10_000),
    });
    const text = await response.text();
    let json;
    try {
      json = text === '' ? undefined : JSON.parse(text);
    } catch {
      json = undefined;
    }
    return { status: response.status, json, text };
  }

  /** A REST call under /api/v1: `{ status, json }`. */
  api(path, options) {
    return this.#fetch(`/api/v1${path}`, options);
  }

  async health() {
    const { status, json } = await this.api('/health');
    if (status !== 200) throw new Error(`/health answered ${status}`);
    return json;
  }

  /** Signs a demo account in as a client of its own would; resolves to its token. */
  async tokenFor(username) {
    const { status, json } = await this.api('/auth/login', {
      method: 'POST',
      body: { login: username, password: this.password, device: 'e2e suite', audience: 'tessaron' },
    });
    if (status !== 200 || typeof json?.token !== 'string') throw new Error(`sign-in of ${username} answered ${status}`);
    return json.token;
  }

  /** GET with the account's own fresh token; throws unless it succeeds. */
  async readAs(username, path) {
    const { status, json } = await this.api(path, { token: await this.tokenFor(username) });
    if (status !== 200) throw new Error(`GET ${path} as ${username} answered ${status}`);
    return json;
  }

  // --- test controls -------------------------------------------------------

  async #control(path, options) {
    const answer = await this.#fetch(`/__test${path}`, options);
    if (answer.status >= 300) throw new Error(`test control ${path} answered ${answer.status}: ${answer.text}`);
    return answer.json;
  }

  /** Back to the seed: data, sessions, faults, clock, game-server state; WebSockets closed. */
  reset() {
    return this.#control('/reset', { method: 'POST' });
  }

  #fault(path, mode, { times = 1, method, ...rest }) {
    return this.#control('/faults', { method: 'POST', body: { path, method, mode, count: times, ...rest } });
  }

  /** The next `times` calls of `path` (REST path, no query) answer `status`. */
  failNext(path, status, { times = 1, method } = {}) {
    return this.#fault(path, 'status', { times, method, status });
  }

  /** Every call of `path` answers `status` until the next reset. */
  failAlways(path, status, { method } = {}) {
    return this.failNext(path, status, { times: 100_000, method });
  }

  /** The next calls of `path` answer only after `delayMs`. */
  hangNext(path, { times = 1, delayMs = 60_000, method } = {}) {
    return this.#fault(path, 'hang', { times, method, delayMs });
  }

  /** The next calls of `path` answer 200 with a body that is not JSON. */
  badJsonNext(path, { times = 1, method } = {}) {
    return this.#fault(path, 'bad-json', { times, method });
  }

  /** The next `times` calls of `path` answer 200 with `body`, as a hostile backend would. */
  answerNext(path, body, { times = 1, method } = {}) {
    return this.#fault(path, 'answer', { times, method, body });
  }

  /** The next calls of `path` have their connection closed unanswered. */
  dropNext(path, { times = 1, method } = {}) {
    return this.#fault(path, 'drop', { times, method });
  }

  /**
   * From now on `percent` of all REST calls but those of `spare` fail, drawn
   * from `seed`, in every way: 500/502/503, hangs of `delayMs`, bodies that
   * are not JSON, dropped connections. Counts start at zero.
   */
  startChaos({ percent, seed = 1, delayMs = 60_000, spare = [] }) {
    return this.#control('/chaos', { method: 'POST', body: { percent, seed, delayMs, spare } });
  }

  /** What the chaos did since it started: `{ calls, failed, byKind: { status, hang, 'bad-json', drop } }`. */
  chaosCounts() {
    return this.#control('/chaos');
  }

  /** Every REST call and WebSocket but those of `spare` closed unanswered, until `up()`. */
  down({ spare = [] } = {}) {
    return this.#control('/down', { method: 'POST', body: { spare } });
  }

  up() {
    return this.#control('/up', { method: 'POST' });
  }

  /** Ends every fault, the chaos and a backend down. */
  clearFaults() {
    return this.#control('/faults', { method: 'DELETE' });
  }

  /** Moves the simulation clock forward; resolves to `{ nowMs, offsetMs }`. */
  advanceClock(ms) {
    return this.#control('/clock', { method: 'POST', body: { advanceMs: ms } });
  }

  /** Forces the game server's state ("online", "offline", ...); null lets the simulation decide. */
  forceGameServer(state) {
    return this.#control('/game-server', { method: 'POST', body: { state } });
  }

  /** The instance `key`'s next start takes `ms` longer before its Done line, so "Starting" can be seen. */
  slowStart(key, ms) {
    return this.controlGameServer(key, { action: 'slow-start', ms });
  }

  /** A simulator's own control on instance `key`: `{ action: 'burst', lines }`, `{ action: 'crash' }` or `{ action: 'slow-start', ms }`. */
  controlGameServer(key, body) {
    return this.#control(`/game-servers/${encodeURIComponent(key)}`, { method: 'POST', body });
  }

  /** The WebSockets open now. */
  async openWebSockets() {
    return (await this.#control('/websockets')).open;
  }

  /** The account's sign-in sessions: `[{ id, device_name, created_at, revoked, expires_at }]`. */
  async sessionsOf(username) {
    return (await this.#control(`/sessions?username=${encodeURIComponent(username)}`)).sessions;
  }

  /**
   * The request log since `since` (ms since 1970, real time): `[{ timeMs,
   * method, path, query, origin, status }]`, `path` relative to /api/v1
   * for REST calls.
   */
  async requests({ since = 0 } = {}) {
    const { requests } = await this.#control(`/requests?since=${since}`);
    return requests.map((entry) => ({ ...entry, path: entry.path.replace(/^\/api\/v1(?=\/)/, '') }));
  }
}

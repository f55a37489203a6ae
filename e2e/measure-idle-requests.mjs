// Measures what an idle Dashboard asks of the backend: signs in as admin in
// Chromium, leaves the Dashboard alone for a while and prints the requests
// per minute per path from the devserver's log, beside the figures the
// polling intervals imply. Not part of `make test`.
//
//   node e2e/measure-idle-requests.mjs [BUILD_DIR] [--minutes N]
// BUILD_DIR (default build/) as lib/measureTarget.mjs says.
import { setTimeout as sleep } from 'node:timers/promises';
import { measureArguments, printTable, withSignedInChromium } from './lib/measureTarget.mjs';

// Per minute: 60 000 ms divided by each poll's interval.
const IMPLIED = {
  'GET /health': 12,
  'GET /staff/overview': 12,
  'GET /staff/game/server': 6,
  'GET /staff/access': 2,
  'GET /communication?notices=1': 4,
};

const [minutes, build] = measureArguments('--minutes', 2);

await withSignedInChromium(build, async ({ ui, backend }) => {
  // Start counting once the sign-in's own calls and first ticks are over.
  const since = Date.now();
  console.log(`Dashboard idle for ${minutes} min…`);
  await sleep(minutes * 60_000);
  const until = Date.now();
  const stillOnDashboard = (await ui.text('.breadcrumb')) === 'Workspace / Dashboard';

  const counts = new Map();
  for (const entry of await backend.requests({ since })) {
    if (entry.timeMs >= until) continue;
    const key = `${entry.method} ${entry.path}${entry.query ? `?${entry.query}` : ''}`;
    counts.set(key, (counts.get(key) ?? 0) + 1);
  }
  const span = (until - since) / 60_000;
  const rows = [...new Set([...Object.keys(IMPLIED), ...counts.keys()])].map((key) => [
    key,
    String(counts.get(key) ?? 0),
    ((counts.get(key) ?? 0) / span).toFixed(1),
    IMPLIED[key] === undefined ? '—' : String(IMPLIED[key]),
  ]);
  printTable([['request', 'count', 'per minute', 'implied per minute'], ...rows]);
  console.log(`over ${span.toFixed(2)} min; Dashboard still shown at the end: ${stillOnDashboard ? 'yes' : 'NO'}`);
});

// The dashboard poll against a failing backend: every kind of failure turns
// the connection to "API disconnected" and clears the Overview figures, and
// the console recovers when the backend does. Refresh restarts the poll at
// once, so no test waits out the 5 s interval.
import assert from 'node:assert/strict';
import { signIn } from '../lib/console.mjs';
import { useConsole } from './harness.mjs';

const t = useConsole();
const ALWAYS = 100_000;

const FAULTS = [
  ['"/health" answers 500', () => t.backend.failAlways('/health', 500)],
  ['"/health" answers a body that is not JSON', () => t.backend.badJsonNext('/health', { times: ALWAYS })],
  ['"/staff/overview" is refused with 403 while "/health" is fine', () => t.backend.failAlways('/staff/overview', 403)],
  ['"/staff/overview" answers only after the 4 000 ms limit', () =>
    t.backend.hangNext('/staff/overview', { times: ALWAYS, delayMs: 15_000 })],
];

t.scenario('each backend failure shows as "API disconnected" without figures, and the console recovers', async () => {
  const ui = await signIn(t.driver, 'admin');
  await ui.connection('API connected');
  const overview = await t.backend.readAs('admin', '/staff/overview');

  for (const [failure, inject] of FAULTS) {
    await inject();
    await ui.refresh();
    await ui.connection('API disconnected', { timeoutMs: 8_000, what: `"API disconnected" when ${failure}` });
    for (const label of ['Open tickets', 'Pending reports', 'Registered accounts']) {
      assert.equal((await ui.tile(label)).value, '—', `${label} when ${failure}`);
    }
    assert.equal(await ui.badge('Ticket'), null, failure);

    await t.backend.clearFaults();
    await ui.refresh();
    await ui.connection('API connected', { what: `recovery after ${failure}` });
    assert.equal((await ui.tile('Registered accounts')).value, String(overview.registered), failure);
    assert.equal(await ui.badge('Ticket'), String(overview.tickets), failure);
  }
});

// The Servers page against instances the devserver really runs: create one
// through the form, find it on the directory, and take it through start and
// stop, watching the badge move through its words and the sparklines fill.
import assert from 'node:assert/strict';
import { expectAccessible } from '../lib/accessibility.mjs';
import { signIn } from '../lib/console.mjs';
import { serversUi, waitForTrends } from '../lib/servers.mjs';
import { waitFor } from '../lib/wait.mjs';
import { useConsole } from './harness.mjs';

const t = useConsole();

const NAME = 'Night Market 7';
const KEY = 'night-market-7';

t.scenario(
  'an instance created through the form shows on the directory, starts to the online badge and stops again',
  async () => {
    const ui = await signIn(t.driver, 'admin');
    await ui.openModule('Servers');
    const servers = serversUi(t.driver);
    assert.ok(!(await servers.cardNames()).includes(NAME), 'the seed has no instance of that name');

    assert.equal(await servers.create({ name: NAME, role: 'Survival', maxPlayers: 6 }), KEY);
    await servers.detailOf(NAME);
    const created = await t.backend.readAs('admin', `/staff/game/servers/${KEY}`);
    assert.equal(created.name, NAME);
    assert.equal(created.kind, 'survival');

    await servers.backToDirectory();
    await waitFor(async () => (await servers.cardNames()).includes(NAME), { what: `a card "${NAME}" on the directory` });
    await servers.open(NAME);

    // Creation ends stopped: only Start may be pressed. The simulator starts
    // within a second; a slower start keeps "Starting" on screen for a poll.
    await servers.waitForPowerButtons(['Start', '(Restart)', '(Stop)']);
    await t.backend.slowStart(KEY, 9_000);
    await servers.press('Start', { within: '.infra-power' });
    await servers.waitForBadge('Starting');
    assert.equal(await servers.waitForBadge('Online', { timeoutMs: 45_000 }), 'online');
    await servers.waitForPowerButtons(['(Start)', 'Restart', 'Stop']);
    // A few polls later the players' line spans several readings.
    await waitForTrends(servers, [/^Players: \d+ now, \d+(–\d+)? over \d+ s$/, /^CPU: .+ over \d+ s$/, /^(RAM|Java heap): .+ over \d+ s$/]);
    await expectAccessible(servers, 'the server detail page with its sparklines');

    await servers.press('Stop', { within: '.infra-power' });
    await servers.waitForPowerButtons(['Start', '(Restart)', '(Stop)'], { timeoutMs: 30_000 });
    assert.notEqual(await servers.waitForBadge('Offline'), 'online');
    assert.equal((await t.backend.readAs('admin', `/staff/game/servers/${KEY}`)).lifecycle, 'stopped');
  },
  { timeoutMs: 120_000 },
);

// The console of an instance the devserver really runs: live lines in local
// time, a command sent and followed to Minecraft's answer, earlier output
// paged in front, and the output searched.
import assert from 'node:assert/strict';
import { expectAccessible } from '../lib/accessibility.mjs';
import { signIn } from '../lib/console.mjs';
import { serversUi } from '../lib/servers.mjs';
import { waitFor } from '../lib/wait.mjs';
import { useConsole } from './harness.mjs';

const t = useConsole();

const OUTPUT = '.infra-live-lines';
const STAMPED = /^\[(\d\d):(\d\d):(\d\d)\] \[[^\]]+\/INFO\]: /m;

t.scenario(
  'a running instance shows live lines in local time, runs "say hello" to its answer and pages back',
  async () => {
    // Over one window of output before the panel opens, so that earlier output waits behind it.
    await waitFor(async () => (await t.backend.readAs('admin', '/staff/game/servers/lobby-main')).lifecycle === 'running', {
      timeoutMs: 30_000,
      what: 'the main lobby to run',
    });
    await t.backend.controlGameServer('lobby-main', { action: 'burst', lines: 3000 });
    const ui = await signIn(t.driver, 'admin');
    await ui.openModule('Servers');
    const servers = serversUi(t.driver);
    await servers.open('Main lobby');
    await servers.waitForText('.infra-console .infra-status', 'Live', { timeoutMs: 20_000 });
    const output = () => servers.run('return document.querySelector(arguments[0]).textContent;', OUTPUT);
    await waitFor(async () => (await output()).includes('Burst line 3000 of 3000'), { what: 'the burst in the output' });

    // The devserver's lines are in UTC; the page shows the viewer's time of day.
    const [, hours, minutes] = STAMPED.exec(await output()) ?? [];
    assert.ok(hours !== undefined, 'a stamped line');
    const offsetMinutes = await servers.run('return new Date().getTimezoneOffset();');
    const utcLine = (await t.backend.readAs('admin', '/staff/game/servers/lobby-main/console')).output.match(STAMPED);
    const shownMinutes = Number(hours) * 60 + Number(minutes);
    const utcMinutes = Number(utcLine[1]) * 60 + Number(utcLine[2]);
    assert.ok(
      [0, 1440, -1440].some((day) => Math.abs(shownMinutes - (utcMinutes - offsetMinutes + day)) <= 2),
      `${hours}:${minutes} is the UTC ${utcLine[1]}:${utcLine[2]} in local time`,
    );
    await expectAccessible(servers, 'Server console');

    const field = await servers.find('input[aria-label="Minecraft console command"]');
    await servers.type(field, 'say hello');
    await servers.press('Send', { within: '.infra-command' });
    await servers.waitForText('.infra-command-status', 'Minecraft executed the command.', { timeoutMs: 15_000 });
    await waitFor(async () => (await output()).includes('[Server] hello'), { what: 'the said line in the output' });

    assert.ok(!(await output()).includes('Burst line 1000 of 3000\n'), 'the first window holds the later lines only');
    await servers.press('Load earlier output');
    await waitFor(async () => (await output()).includes('Burst line 1000 of 3000\n'), { what: 'earlier output in front' });
    const follow = await servers.find('.infra-console-bar input[type="checkbox"]');
    assert.equal(await follow.isSelected(), false, 'loading earlier output turns following off');
  },
  { timeoutMs: 120_000 },
);

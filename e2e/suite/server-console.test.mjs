// The console of an instance the devserver really runs: live lines in local
// time, a command sent and followed to Minecraft's answer, earlier output
// paged in front, and the output searched.
import assert from 'node:assert/strict';
import { expectAccessible } from '../lib/accessibility.mjs';
import { signIn } from '../lib/console.mjs';
import { Key } from '../lib/selenium.mjs';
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

    // Selecting the whole output gives its text as it is held, line for line.
    const copied = await servers.run(`const area = document.querySelector(arguments[0]);
      getSelection().selectAllChildren(area);
      const text = getSelection().toString();
      getSelection().removeAllRanges();
      return [text, area.textContent];`, OUTPUT);
    assert.equal(copied[0].replace(/\n$/, ''), copied[1].replace(/\n$/, ''), 'the selected text is the output');

    // Find searches everything held; Escape gives the focus back to the output.
    const area = await servers.find(OUTPUT);
    await servers.run('arguments[0].focus();', area);
    await t.driver.actions().keyDown(Key.CONTROL).sendKeys('f').keyUp(Key.CONTROL).perform();
    const find = await servers.find('input[aria-label="Find in console output"]');
    await find.sendKeys('Burst line 1000 of 3000');
    await servers.waitForText('.infra-console-find-count', '1 of 1');
    assert.equal(await servers.run('return document.querySelector(".infra-live-lines mark")?.textContent;'), 'Burst line 1000 of 3000');
    await expectAccessible(servers, 'Server console find bar');
    await find.sendKeys(Key.ESCAPE);
    await servers.gone('.infra-console-find');
    assert.equal(await servers.run('return document.activeElement === document.querySelector(arguments[0]);', OUTPUT), true);

    // A player's name in a join, leave or chat line opens the Players page on that name.
    await servers.find('.infra-console-player', { timeoutMs: 30_000 });
    const link = await servers.run(`const links = document.querySelectorAll('.infra-console-player');
      links[links.length - 1].scrollIntoView({ block: 'center' });
      return links[links.length - 1];`);
    const name = await link.getText();
    await link.click();
    await ui.waitForText('h1', 'Players');
    assert.equal(await ui.value(await ui.filterBox()), name);
  },
  { timeoutMs: 120_000 },
);

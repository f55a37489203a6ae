// The file manager on an instance's real folder and the host view on this
// machine: a folder made, a file uploaded, renamed, moved, downloaded and
// compared byte for byte, then moved to the trash; the host's sparklines, and
// a host service stopped and started again.
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { expectAccessible } from '../lib/accessibility.mjs';
import { signIn } from '../lib/console.mjs';
import { filesUi } from '../lib/files.mjs';
import { serversUi, waitForTrends } from '../lib/servers.mjs';
import { waitFor } from '../lib/wait.mjs';
import { useConsole } from './harness.mjs';

const t = useConsole();
const BYTES = Buffer.from('motd=Night market\n\u00e9\u0000\u00ff binary tail\n', 'latin1');

t.scenario(
  'a file goes up, is renamed, moved into a new folder, comes down with the same bytes and goes to the trash',
  async () => {
    const ui = await signIn(t.driver, 'admin');
    await ui.openModule('Servers');
    const servers = serversUi(t.driver);
    await servers.open('Core test');
    await servers.press('Files');
    const files = filesUi(t.driver);
    await files.find('.infra-file-table');
    await expectAccessible(files, 'the Files tab');

    await files.press('New folder');
    await expectAccessible(files, 'the new folder form');
    await files.submitForm('plugins', 'Save');
    await files.waitForStatus('Folder updated.');
    await files.row('plugins');

    const source = join(mkdtempSync(join(tmpdir(), 'tessaron-upload-')), 'notes.txt');
    writeFileSync(source, BYTES);
    await files.upload(source);
    await files.waitForStatus('File uploaded.');
    await files.row('notes.txt');

    await files.pressNamed('Rename notes.txt');
    assert.equal(await files.formText(), 'notes.txt');
    await files.submitForm('readme.txt', 'Save');
    await files.row('readme.txt');

    await files.pressNamed('Move readme.txt');
    assert.equal(await files.formText(), 'readme.txt');
    await files.submitForm('plugins/readme.txt', 'Move');
    await files.waitForStatus('Folder updated.');
    await files.press('plugins');
    await files.row('readme.txt');

    await files.pressNamed('Download readme.txt');
    const saved = join(process.env.E2E_DOWNLOAD_DIR, 'readme.txt');
    await waitFor(() => existsSync(saved) && readFileSync(saved).length === BYTES.length, { what: `${saved} to be saved` });
    assert.deepEqual(readFileSync(saved), BYTES);

    await files.pressNamed('Remove readme.txt');
    await expectAccessible(files, 'the trash question');
    await files.submitForm(null, 'Move to trash');
    await files.waitForStatus('Moved to server trash.');
    await files.find('p', { text: 'This folder is empty.' });
    const listed = await t.backend.readAs('admin', '/staff/game/servers/hetzner-test/files?path=plugins');
    assert.deepEqual(listed.entries, []);
  },
  { timeoutMs: 90_000 },
);

t.scenario('the host view shows this machine, and a service stops and starts again', async () => {
  const ui = await signIn(t.driver, 'admin');
  await ui.openModule('Servers');
  const host = filesUi(t.driver);
  await host.press('Halvarn Core');
  await host.waitForText('.infra-detail-head .infra-status', 'Agent connected');
  await host.find('.infra-lines');
  await waitForTrends(host, [/^CPU: [\d.]+% now, [\d.]+(–[\d.]+)?% over \d+ s$/, /^RAM: [\d.,]+ GiB now, [\d.,]+(–[\d.,]+)? GiB over \d+ s$/]);
  await expectAccessible(host, 'the host view with its sparklines');

  const state = async () => (await host.row('Database')).getText();
  await host.press('stop', { within: await host.row('Database') });
  await waitFor(async () => (await state()).includes('inactive · dead'), { what: 'the database to stop' });
  await host.waitForText('.infra-panel [role=status]', 'Operation requested.');
  await host.press('start', { within: await host.row('Database') });
  await waitFor(async () => (await state()).includes('active · running'), { what: 'the database to run again' });

  await host.press('Logs', { within: await host.row('Database') });
  await host.waitForText('.infra-lines', (text) => text.includes('Started by admin.'));
  await expectAccessible(host, 'the host logs');
  await host.press('Files', { within: '.infra-tabs' });
  await host.find('p', { text: 'This folder is empty.' });
  await expectAccessible(host, 'the host files');
});

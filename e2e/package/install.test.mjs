// The console package installed into this machine: the command of its menu
// entry starts the installed shell, whose window shows and closes with
// status 0; then the package is removed, also when a check failed.
// Run through run-install-test (root, one at a time on the machine).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync, readFileSync, readlinkSync } from 'node:fs';
import { promisify } from 'node:util';
import { startDisplay } from '../lib/display.mjs';
import { descendants, exitWithin, isRunning, poll, start, stop } from '../lib/processes.mjs';
import { closeWindow, findWindow, windowPid } from '../lib/x11.mjs';

const run = promisify(execFile);
const packageFile = process.env.TESSARON_CONSOLE_PACKAGE;
const desktopEntry = '/usr/share/applications/studio.quillmere.tessaron.desktop';
const installedFiles = [
  '/usr/bin/tessaron',
  desktopEntry,
  '/usr/share/icons/hicolor/32x32/apps/studio.quillmere.tessaron.png',
  '/usr/share/icons/hicolor/128x128/apps/studio.quillmere.tessaron.png',
  '/usr/share/metainfo/studio.quillmere.tessaron.metainfo.xml',
];
// A desktop session's PATH: nothing of the build on it.
const sessionPath = '/usr/local/bin:/usr/bin:/bin';

const apt = (...args) =>
  run('apt-get', ['-y', '-q', '-o', 'DPkg::Lock::Timeout=300', ...args], {
    env: { ...process.env, DEBIAN_FRONTEND: 'noninteractive' },
  });
const isInstalled = () =>
  run('dpkg-query', ['-W', '-f=${db:Status-Status}', 'tessaron']).then(({ stdout }) => stdout === 'installed', () => false);
const removePackage = () => apt('purge', 'tessaron');

// The command of the entry's Exec key, its field codes (%f, %U, ...) left out.
function execCommand(entryText) {
  const group = entryText.split(/^\[/m).find((g) => g.startsWith('Desktop Entry]')) ?? '';
  const exec = /^Exec=(.*)$/m.exec(group)?.[1];
  assert.ok(exec, `${desktopEntry} has an Exec line`);
  return exec.trim().split(/\s+/).filter((word) => !/^%[a-zA-Z]$/.test(word));
}

let screen;
before(async () => {
  assert.ok(packageFile && existsSync(packageFile), `the console package ${packageFile} is built`);
  await apt('install', '--no-install-recommends', packageFile);
  screen = await startDisplay();
});
after(async () => {
  await screen?.stop();
  if (await isInstalled()) await removePackage();
});

test('the menu entry starts the installed shell, whose window shows and closes cleanly', async () => {
  const [command, ...args] = execCommand(readFileSync(desktopEntry, 'utf8'));
  const env = { ...screen.env, PATH: sessionPath };
  const shell = start(command, args, { env });
  try {
    const id = await findWindow(env, 'TESSARON', { timeout: 30_000 });
    assert.equal(await windowPid(env, id), shell.pid, 'the window is the started program');
    assert.equal(readlinkSync(`/proc/${shell.pid}/exe`), '/usr/bin/tessaron', 'the program is the installed shell');
    const helpers = descendants(shell.pid);
    await closeWindow(env, id);
    assert.deepEqual(await exitWithin(shell, 5000), { code: 0, signal: null }, 'status 0 within 5 s');
    await poll(() => helpers.every((pid) => !isRunning(pid)), { what: "the shell's web processes to end" });
  } finally {
    await stop(shell);
  }
});

test('removing the package takes its files away', async () => {
  await removePackage();
  assert.equal(await isInstalled(), false);
  assert.deepEqual(installedFiles.filter(existsSync), [], 'no file of the package is left');
});

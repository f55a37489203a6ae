// The two Debian packages as built: their fields, their exact files, lintian
// without errors, a valid menu entry and metainfo, and the devserver package
// working from where it installs (its database in the user's data folder,
// its simulator found beside it).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync, mkdtempSync, readlinkSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { descendants, exitWithin, poll, start, stop } from '../lib/processes.mjs';

const run = promisify(execFile);
const version = process.env.TESSARON_VERSION;
const docs = (name) => [
  `/usr/share/doc/${name}/changelog.gz`,
  `/usr/share/doc/${name}/copyright`,
  `/usr/share/man/man1/${name}.1.gz`,
];

const packages = [
  {
    name: 'tessaron',
    file: process.env.TESSARON_CONSOLE_PACKAGE,
    section: 'net',
    depends: [/^libc6\b/, /^libwebkit2gtk-4\.1-0\b/, /^libgtk-3-0\b/, /^libbrotli1\b/],
    files: [
      '/usr/bin/tessaron',
      '/usr/share/applications/studio.quillmere.tessaron.desktop',
      '/usr/share/icons/hicolor/128x128/apps/studio.quillmere.tessaron.png',
      '/usr/share/icons/hicolor/32x32/apps/studio.quillmere.tessaron.png',
      '/usr/share/metainfo/studio.quillmere.tessaron.metainfo.xml',
      ...docs('tessaron'),
    ],
  },
  {
    name: 'tessaron-devserver',
    file: process.env.TESSARON_DEVSERVER_PACKAGE,
    section: 'devel',
    depends: [/^libc6\b/, /^libstdc\+\+6\b/, /^libsqlite3-0\b/, /^libsodium\d+\b/, /^libarchive\d+\b/],
    files: [
      '/usr/bin/tessaron-devserver -> ../libexec/tessaron-devserver/tessaron-devserver',
      '/usr/libexec/tessaron-devserver/tessaron-devserver',
      '/usr/libexec/tessaron-devserver/tessaron-minecraft-sim',
      '/usr/share/doc/tessaron-devserver/README.Debian',
      '/usr/share/doc/tessaron-devserver/README.md',
      ...docs('tessaron-devserver'),
    ],
  },
];

const field = async (file, name) => (await run('dpkg-deb', ['--field', file, name])).stdout.trim();

// Every file and link of the package (no folders), as "/path" or "/path -> target".
async function contents(file) {
  const { stdout } = await run('dpkg-deb', ['--contents', file]);
  return stdout
    .split('\n')
    .filter((line) => line && !line.startsWith('d'))
    .map((line) => line.split(/\s+/).slice(5).join(' ').replace(/^\./, ''))
    .sort();
}

let scratch;
before(() => {
  scratch = mkdtempSync(join(tmpdir(), 'tessaron-packages-'));
});
after(() => rmSync(scratch, { recursive: true, force: true }));

for (const pkg of packages) {
  describe(pkg.name, () => {
    test('has its name, version, section and the libraries it links as dependencies', async () => {
      assert.ok(pkg.file && existsSync(pkg.file), `${pkg.file} is built`);
      assert.equal(await field(pkg.file, 'Package'), pkg.name);
      assert.equal(await field(pkg.file, 'Version'), version);
      assert.equal(await field(pkg.file, 'Section'), pkg.section);
      const depends = (await field(pkg.file, 'Depends')).split(/,\s*/);
      for (const wanted of pkg.depends) assert.ok(depends.some((d) => wanted.test(d)), `${wanted} in ${depends}`);
    });

    test('carries exactly its files', async () => {
      assert.deepEqual(await contents(pkg.file), [...pkg.files].sort());
    });

    test('has no lintian error and is hardened', async () => {
      const { stdout } = await run('lintian', ['--fail-on', 'error', '--display-info', '--tag-display-limit', '0', pkg.file]).catch(
        (error) => assert.fail(`lintian: ${error.stdout}${error.stderr}`),
      );
      assert.doesNotMatch(stdout, /hardening-no-/, 'the binaries lack hardening (cmake/hardening.cmake)');
      // Notes may stay (README.md says which); they are shown for the record.
      if (stdout.trim()) console.log(stdout.trim());
    });
  });
}

test('the menu entry and the metainfo are valid', async () => {
  const root = join(scratch, 'console');
  await run('dpkg-deb', ['-x', packages[0].file, root]);
  const validate = (command, ...args) =>
    run(command, args).catch((error) => assert.fail(`${command}: ${error.stdout}${error.stderr}`));
  await validate('desktop-file-validate', join(root, 'usr/share/applications/studio.quillmere.tessaron.desktop'));
  await validate('appstreamcli', 'validate', '--no-net', join(root, 'usr/share/metainfo/studio.quillmere.tessaron.metainfo.xml'));
});

test('the installed devserver keeps its database in the data folder and runs the simulator beside it', async () => {
  const root = join(scratch, 'devserver');
  await run('dpkg-deb', ['-x', packages[1].file, root]);
  const home = join(scratch, 'home');
  const simulator = join(root, 'usr/libexec/tessaron-devserver/tessaron-minecraft-sim');
  const env = { PATH: process.env.PATH, HOME: home, TESSARON_DEMO_PASSWORD: 'package-test' };
  const server = start(join(root, 'usr/bin/tessaron-devserver'), ['--listen', '127.0.0.1:0'], { env });
  try {
    await poll(() => existsSync(join(home, '.local/share/tessaron-devserver/devserver.db')), {
      what: 'the database in ~/.local/share/tessaron-devserver',
    });
    const exe = (pid) => {
      try {
        return readlinkSync(`/proc/${pid}/exe`);
      } catch {
        return null;
      }
    };
    await poll(() => descendants(server.pid).some((pid) => exe(pid) === simulator), {
      timeout: 20_000,
      what: 'a game-server instance running the installed simulator',
    });
  } finally {
    // SIGTERM: the devserver stops its instances before it ends.
    server.kill('SIGTERM');
    if (!(await exitWithin(server, 15_000))) await stop(server);
  }
});

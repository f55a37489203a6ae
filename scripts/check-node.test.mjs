// scripts/check-node against a stand-in `node` that reports a given version.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { chmodSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, test } from 'node:test';
import { fileURLToPath } from 'node:url';

const script = join(dirname(fileURLToPath(import.meta.url)), 'check-node');
const bin = mkdtempSync(join(tmpdir(), 'tessaron-check-node-'));
after(() => rmSync(bin, { recursive: true, force: true }));

function checkWith(version) {
  writeFileSync(join(bin, 'node'), `#!/bin/sh\necho ${version}\n`);
  chmodSync(join(bin, 'node'), 0o755);
  return spawnSync(script, { env: { ...process.env, PATH: `${bin}:${process.env.PATH}` }, encoding: 'utf8' });
}

const cases = [
  ['18.19.0', false],
  ['20.9.0', false],
  ['20.18.3', false],
  ['20.19.0', true],
  ['20.20.2', true],
  ['21.7.3', false],
  ['22.11.0', false],
  ['22.12.0', true],
  ['24.1.0', true],
];

for (const [version, accepted] of cases) {
  test(`Node.js ${version} is ${accepted ? 'accepted' : 'refused with one line'}`, () => {
    const { status, stdout, stderr } = checkWith(version);
    assert.equal(stdout, '');
    if (accepted) {
      assert.deepEqual([status, stderr], [0, '']);
    } else {
      assert.equal(status, 1);
      assert.match(stderr, new RegExp(`^install-deps: Node\\.js ${version.replaceAll('.', '\\.')} is too old; [^\\n]+\\n$`));
    }
  });
}

// Runs the page's benchmarks and prints each one's median as a ratio to
// the baseline of its group (the bench whose name ends in "(baseline)"),
// all from the same run, so that the machine's speed cancels out.
//
//   node test/benchRatios.mjs [vitest filters, e.g. core/players core/frame]
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const ui = join(dirname(fileURLToPath(import.meta.url)), '..');
const folder = mkdtempSync(join(tmpdir(), 'tessaron-bench-'));
const report = join(folder, 'bench.json');
try {
  const run = spawnSync('npx', ['vitest', 'bench', '--run', '--outputJson', report, ...process.argv.slice(2)], {
    cwd: ui,
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  if (run.status !== 0) process.exit(run.status ?? 1);
  const { files } = JSON.parse(readFileSync(report, 'utf8'));
  for (const group of files.flatMap((file) => file.groups)) {
    const baseline = group.benchmarks.find((entry) => entry.name.endsWith('(baseline)'));
    console.log(`\n${group.fullName}`);
    for (const entry of group.benchmarks) {
      const ratio = baseline ? `${(entry.median / baseline.median).toFixed(1)} ×` : '—';
      console.log(`  ${entry.name.padEnd(58)} ${`${(entry.median * 1000).toFixed(1)} µs`.padStart(12)}  ${ratio.padStart(10)}`);
    }
  }
} finally {
  rmSync(folder, { recursive: true, force: true });
}

import { readdirSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';

// Modules are built against the console's services alone, so the core can
// change behind them.
const modules = import.meta.dirname;
const core = resolve(modules, '../core');
const folders = readdirSync(modules, { withFileTypes: true }).filter((entry) => entry.isDirectory());

describe.each(folders.map((folder) => folder.name))('module %s', (name) => {
  it('takes everything of the core from its services', () => {
    const folder = resolve(modules, name);
    const reached = readdirSync(folder, { recursive: true, encoding: 'utf8' })
      .filter((file) => /\.tsx?$/.test(file) && !file.includes('.test.'))
      .flatMap((file) => [...readFileSync(resolve(folder, file), 'utf8').matchAll(/from '([^']+)'/g)].map(
        ([, target]) => resolve(folder, file, '..', target),
      ))
      .filter((target) => target.startsWith(`${core}/`));
    expect([...new Set(reached)].filter((target) => target !== resolve(core, 'services'))).toEqual([]);
  });
});

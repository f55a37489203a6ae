import { readdirSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';

// Modules are built against the console's services alone, so the core can
// change behind them, and each stands on its own: code that two modules
// share belongs in the core, offered through the services.
const modules = import.meta.dirname;
const core = resolve(modules, '../core');
const folders = readdirSync(modules, { withFileTypes: true }).filter((entry) => entry.isDirectory());

/** Every file a module's scripts import, statically, for effect or dynamically, as absolute paths. */
function importsOf(folder: string, { tests }: { tests: boolean }): string[] {
  const reached = readdirSync(folder, { recursive: true, encoding: 'utf8' })
    .filter((file) => /\.tsx?$/.test(file) && (tests || !file.includes('.test.')))
    .flatMap((file) =>
      [...readFileSync(resolve(folder, file), 'utf8').matchAll(/(?:from|import)\s*\(?\s*['"]([^'"]+)['"]/g)].map(
        ([, target]) => resolve(folder, file, '..', target),
      ),
    );
  return [...new Set(reached)];
}

describe.each(folders.map((folder) => folder.name))('module %s', (name) => {
  const folder = resolve(modules, name);

  it('takes everything of the core from its services', () => {
    const reached = importsOf(folder, { tests: false }).filter((target) => target.startsWith(`${core}/`));
    expect(reached.filter((target) => target !== resolve(core, 'services'))).toEqual([]);
  });

  it('imports nothing of another module', () => {
    const reached = importsOf(folder, { tests: true }).filter((target) => target.startsWith(`${modules}/`));
    expect(reached.filter((target) => !target.startsWith(`${folder}/`))).toEqual([]);
  });
});

// The project's one version, as the project() line of the top CMakeLists.txt
// states it. A page built by CMake gets it as TESSARON_VERSION; Vite and
// Vitest run on their own read it from here.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';

export function projectVersion(): string {
  const cmake = readFileSync(resolve(import.meta.dirname, '../CMakeLists.txt'), 'utf8');
  const version = /^project\(\s*\S+\s+VERSION\s+(\d+\.\d+\.\d+)[\s)]/m.exec(cmake)?.[1];
  if (!version) throw new Error('CMakeLists.txt has no project(<name> VERSION x.y.z) line');
  return version;
}

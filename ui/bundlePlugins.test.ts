import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { withInlinedConstants, withoutIconKeys, withShortCustomProperties } from './bundlePlugins';

const iconsFolder = resolve(import.meta.dirname, 'node_modules/lucide-preact/dist/esm/icons');
const dAttributes = (source: string) => [...source.matchAll(/\bd: "([^"]*)"/g)].map(([, d]) => d);

describe('withoutIconKeys', () => {
  it.each(['archive.mjs', 'gamepad-2.mjs', 'shield-exclamation-point.mjs', 'x.mjs'])(
    'keeps every element and attribute of %s but its keys',
    (file) => {
      const source = readFileSync(resolve(iconsFolder, file), 'utf8');
      const compact = withoutIconKeys(source);
      expect(source).toMatch(/key: "/);
      expect(compact).not.toMatch(/\bkey:/);
      expect(compact).not.toMatch(/^__iconData\.node;$/m);
      expect(dAttributes(compact)).toEqual(dAttributes(source));
      expect((compact.match(/\["\w+", \{/g) ?? []).length).toBe((source.match(/\["\w+", \{/g) ?? []).length);
      expect(compact).toContain('export { __iconData, ');
    },
  );
});

describe('withShortCustomProperties', () => {
  const sheet = [
    ':root{--page-bg:#101217;--text:#e4e7ed;--text-dim:#858e9c}',
    '@media (prefers-contrast:more){:root{--text-dim:#8f98a6}}',
    'body{background:var(--page-bg);color:var(--text)}',
    '.note,.card--quiet{color:var(--text-dim);border-color:var(--missing,var(--text))}',
  ].join('');

  it('gives the most used names the shortest, one name for each', () => {
    const short = withShortCustomProperties(sheet);
    expect(short).toBe(
      [
        ':root{--c:#101217;--a:#e4e7ed;--b:#858e9c}',
        '@media (prefers-contrast:more){:root{--b:#8f98a6}}',
        'body{background:var(--c);color:var(--a)}',
        '.note,.card--quiet{color:var(--b);border-color:var(--d,var(--a))}',
      ].join(''),
    );
  });

  it('runs past one letter into two without a name twice', () => {
    const names = Array.from({ length: 60 }, (_, n) => `--role-${n}`);
    const short = withShortCustomProperties(names.map((name, n) => `.x${n}{${name}:#000;color:var(${name})}`).join(''));
    const renamed = [...short.matchAll(/\{(--[a-z]+):/g)].map(([, name]) => name);
    expect(new Set(renamed).size).toBe(60);
    expect(renamed).toContain('--z');
    expect(renamed).toContain('--aa');
    expect(renamed).toContain('--bh');
    expect(renamed.every((name) => name.length <= 4)).toBe(true);
  });
});

describe('withInlinedConstants', () => {
  it.each([
    ['a constant read anywhere', ':root{--bg:#101217;color:red}body,.x{background:var(--bg);border:1px solid var(--bg)}', ':root{color:red}body,.x{background:#101217;border:1px solid #101217}'],
    ['a root of nothing but constants', ':root{--bg:#101217}body{background:var(--bg)}', 'body{background:#101217}'],
    ['a setting that reads a constant, in turn', ':root{--a:#fff;--b:var(--a)}p{color:var(--b)}', 'p{color:#fff}'],
    ['one set again for more contrast', ':root{--t:#888}@media (prefers-contrast:more){:root{--t:#aaa}}p{color:var(--t)}', ':root{--t:#888}@media (prefers-contrast:more){:root{--t:#aaa}}p{color:var(--t)}'],
    ['one set again on an element', ':root{--t:#888}.quiet{--t:#555}p{color:var(--t)}', ':root{--t:#888}.quiet{--t:#555}p{color:var(--t)}'],
    ['one read with a fallback', ':root{--t:#888}p{color:var(--t,red)}', ':root{--t:#888}p{color:var(--t,red)}'],
    ['an important, a function, an empty value', ':root{--a:#fff!important;--b:rgb(0 0 0);--c: }p{color:var(--a);fill:var(--b);x:var(--c)}', ':root{--a:#fff!important;--b:rgb(0 0 0);--c: }p{color:var(--a);fill:var(--b);x:var(--c)}'],
    ['a root inside an at-rule only', '@media print{:root{--p:#000}}p{color:var(--p)}', '@media print{:root{--p:#000}}p{color:var(--p)}'],
  ])('%s', (_, sheet, inlined) => {
    expect(withInlinedConstants(sheet)).toBe(inlined);
  });
});

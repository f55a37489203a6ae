import { readdirSync, readFileSync } from 'node:fs';
import { relative, resolve } from 'node:path';
import { describe, expect, it } from 'vitest';

// Every colour lives once, by role, in the core stylesheet's palette, and a
// module's stylesheet styles only its own elements, so that neither a module
// nor the core can restyle the other by accident.
const ui = resolve(import.meta.dirname, '..');
const modules = resolve(ui, 'modules');

/** The class prefixes of each module's stylesheet, by module folder. */
const modulePrefixes: Record<string, string[]> = {
  boards: ['boards-'],
  chat: ['server-chat'],
  communication: ['com-'],
  infrastructure: ['infra'],
  news: ['news-'],
  recruitment: ['rec-'],
  releases: ['rel-'],
  reports: ['rp-'],
  security: ['security-'],
  staff: ['staff-'],
  tickets: ['tk-'],
};

/** State classes a module adds to its own elements, styled only together with an own class. */
const stateClasses: Record<string, string[]> = {
  chat: ['own', 'deleted', 'highlighted', 'clickable', 'live', 'loading', 'offline', 'primary'],
  staff: ['active'],
};

/** The theme's general classes that module views may reuse inside their own elements. */
const sharedClasses = new Set(['panel', 'panel-heading', 'secondary', 'icon-button', 'metrics', 'metric', 'view-column', 'control', 'control-row']);

const COLOUR = /#[\da-f]{3,8}\b|\b(?:rgba?|hsla?)\(|\b(?:white|black)\b(?!-)/i;

interface Rule {
  selectors: string[];
  declarations: [property: string, value: string][];
}

const stylesheetsIn = (folder: string) =>
  readdirSync(folder, { recursive: true, encoding: 'utf8' })
    .filter((file) => file.endsWith('.css'))
    .map((file) => resolve(folder, file));

/** The innermost rules of a stylesheet, those inside at-rules included. */
function rulesOf(file: string): Rule[] {
  const text = readFileSync(file, 'utf8').replace(/\/\*[\s\S]*?\*\//g, '');
  return [...text.matchAll(/([^{}]+)\{([^{}]*)\}/g)].map(([, head, body]) => ({
    selectors: head.split(',').map((selector) => selector.trim()),
    declarations: body
      .split(';')
      .filter((declaration) => declaration.includes(':'))
      .map((declaration) => {
        const [property, ...value] = declaration.split(':');
        return [property.trim(), value.join(':').trim()];
      }),
  }));
}

const isPalette = ({ selectors, declarations }: Rule) =>
  selectors.join() === ':root' && declarations.every(([property]) => property.startsWith('--'));

const stylesheets = [...stylesheetsIn(resolve(ui, 'core')), ...stylesheetsIn(modules)];
const rules = new Map(stylesheets.map((file) => [relative(ui, file), rulesOf(file)]));
const palette = [...rules.values()].flat().filter(isPalette).flatMap(({ declarations }) => declarations);

describe.each(readdirSync(modules, { withFileTypes: true }).filter((entry) => entry.isDirectory()).map(({ name }) => name))(
  'the stylesheet of module %s',
  (name) => {
    it('styles only elements of its own classes, reusing no core class but the general ones', () => {
      const prefixes = modulePrefixes[name];
      expect(prefixes, `the class prefixes of module ${name}`).toBeDefined();
      const own = (className: string) => prefixes.some((prefix) => className.startsWith(prefix));
      const states = new Set(stateClasses[name] ?? []);
      const strays = stylesheetsIn(resolve(modules, name))
        .flatMap((file) => rulesOf(file).flatMap(({ selectors }) => selectors))
        .filter((selector) => {
          const classes = [...selector.matchAll(/\.(-?[_a-z][\w-]*)/gi)].map(([, className]) => className);
          return !classes.some(own) || !classes.every((className) => own(className) || sharedClasses.has(className) || states.has(className));
        });
      expect(strays).toEqual([]);
    });
  },
);

describe('the palette', () => {
  it('is the only place that writes a colour', () => {
    const written = [...rules].flatMap(([file, list]) =>
      list
        .filter((rule) => !(file === 'core/core.css' && isPalette(rule)))
        .flatMap(({ selectors, declarations }) =>
          declarations.filter(([, value]) => COLOUR.test(value)).map(([property, value]) => `${file} ${selectors.join()} ${property}: ${value}`),
        ),
    );
    expect(palette.length).toBeGreaterThan(0);
    expect(written).toEqual([]);
  });

  it('names every colour that a stylesheet uses, and each of its names is used', () => {
    const named = new Set(palette.map(([property]) => property));
    const used = [...rules.values()]
      .flat()
      .flatMap(({ declarations }) => declarations.flatMap(([, value]) => [...value.matchAll(/var\((--[\w-]+)\)/g)].map(([, name]) => name)));
    expect([...new Set(used)].filter((name) => !named.has(name))).toEqual([]);
    expect([...named].filter((name) => !used.includes(name))).toEqual([]);
  });
});

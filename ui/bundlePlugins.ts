// Build steps that make the page's files smaller where the minifiers cannot:
// the shell stores every file of the page, Brotli-compressed, inside its
// executable.
import { resolve } from 'node:path';
import type { Plugin } from 'vite';

/**
 * JSX as calls of Preact's `h(type, props, ...children)` rather than of the
 * automatic runtime's `jsx(type, { ...props, children })`: the same elements,
 * in shorter code (no `children:` key, no second function for static lists).
 * The names are private to each module, so they clash with none of its own.
 * Never the development transform: the `__source` and `__self` props it adds
 * to every element are new at each render, and every memoized view would
 * draw again.
 */
export function classicJsx(): Plugin {
  return {
    name: 'tessaron:classic-jsx',
    config: () => ({
      oxc: {
        jsx: { runtime: 'classic', pragma: '__h', pragmaFrag: '__Fragment', development: false },
        jsxInject: "import { h as __h, Fragment as __Fragment } from 'preact'",
      },
    }),
  };
}

/** A lucide icon module: its drawing's elements each carry a random `key`. */
const LUCIDE_ICON = /[\\/]lucide-preact[\\/]dist[\\/]esm[\\/]icons[\\/][^\\/]+\.mjs$/;

/**
 * An icon's drawing without the random `key` of each element (the elements
 * of a drawing never move, so nothing looks them up; as random text they
 * compress worst of all) and without the statement that only reads the
 * drawing.
 */
export function withoutIconKeys(source: string): string {
  return source.replace(/,\s*key:\s*"[^"]*"/g, '').replace(/^__iconData\.node;\n/m, '');
}

/** lucide-preact's icon factory, which every icon module and the library's index import. */
const LUCIDE_FACTORY = /[\\/]lucide-preact[\\/]dist[\\/]esm[\\/]createLucideIcon\.mjs$/;
const COMPACT_FACTORY = resolve(import.meta.dirname, 'core/icons/compactIcon.ts');

/** Icons without their keys, drawn by the console's compact factory (core/icons/compactIcon.ts). */
export function compactIcons(): Plugin {
  return {
    name: 'tessaron:compact-icons',
    apply: 'build',
    enforce: 'pre',
    load(id) {
      return LUCIDE_FACTORY.test(id) ? `export { createLucideIcon as default } from ${JSON.stringify(COMPACT_FACTORY)};` : undefined;
    },
    transform(source, id) {
      return LUCIDE_ICON.test(id) ? { code: withoutIconKeys(source), map: null } : undefined;
    },
  };
}

/** A custom property's name, not the `--` inside a class name such as `.block--state`. */
const CUSTOM_PROPERTY = /(?<![\w-])--[A-Za-z_][\w-]*/g;

/** `--a`, `--b`, … `--z`, `--aa`, `--ab`, …: the nth short name. */
function shortName(n: number): string {
  let name = '';
  for (let rest = n; rest >= 0; rest = Math.floor(rest / 26) - 1) name = String.fromCharCode(97 + (rest % 26)) + name;
  return `--${name}`;
}

/**
 * The stylesheet with its custom properties (the palette's long role names)
 * renamed to the shortest names, the most used shortest. The page's scripts
 * name no custom property, so the stylesheet is the only place they live.
 */
export function withShortCustomProperties(css: string): string {
  const uses = new Map<string, number>();
  for (const [name] of css.matchAll(CUSTOM_PROPERTY)) uses.set(name, (uses.get(name) ?? 0) + 1);
  const byUse = [...uses.keys()].sort((a, b) => uses.get(b)! - uses.get(a)!);
  const short = new Map(byUse.map((name, rank) => [name, shortName(rank)]));
  return css.replace(CUSTOM_PROPERTY, (name) => short.get(name)!);
}

/** A `:root{…}` block at the top of a minified sheet, not one inside an at-rule. */
const TOP_LEVEL_ROOT = /(?<=^|\}):root\{([^{}]*)\}/g;
/** A custom property set to one plain token list: a colour, a length, a keyword. */
const PLAIN_SETTING = /^(--[A-Za-z_][\w-]*):([^;"'()!\s][^;"'()!]*)$/;

/**
 * The stylesheet with every custom property that is a constant written in
 * place of its `var()`: one set at the top-level `:root` to a plain value,
 * set nowhere else (not for more contrast, not on any element) and never
 * read with a fallback. A palette role read a few times costs more as a
 * name than as its colour. Settings that read an inlined constant become
 * constants in turn.
 */
export function withInlinedConstants(css: string): string {
  for (;;) {
    const settings = new Map<string, number>();
    for (const [, name] of css.matchAll(/(?<![\w-])(--[A-Za-z_][\w-]*):/g)) settings.set(name, (settings.get(name) ?? 0) + 1);
    const constants = new Map<string, string>();
    for (const [, block] of css.matchAll(TOP_LEVEL_ROOT)) {
      for (const setting of block.split(';')) {
        const [, name, value] = PLAIN_SETTING.exec(setting) ?? [];
        if (name && settings.get(name) === 1 && !css.includes(`var(${name},`)) constants.set(name, value);
      }
    }
    if (constants.size === 0) return css;
    css = css
      .replace(TOP_LEVEL_ROOT, (_, block: string) => {
        const kept = block.split(';').filter((setting) => !constants.has(setting.slice(0, setting.indexOf(':'))));
        return kept.length ? `:root{${kept.join(';')}}` : '';
      })
      .replace(/var\((--[A-Za-z_][\w-]*)\)/g, (read, name: string) => constants.get(name) ?? read);
  }
}

/** The one stylesheet's constants inlined and its other custom properties renamed short. */
export function compactCustomProperties(): Plugin {
  return {
    name: 'tessaron:compact-custom-properties',
    apply: 'build',
    enforce: 'post',
    generateBundle(_options, bundle) {
      const sheets = Object.values(bundle).filter((file) => file.type === 'asset' && file.fileName.endsWith('.css'));
      if (sheets.length !== 1) this.error(`custom properties are compacted in one stylesheet, not ${sheets.length}`);
      for (const sheet of sheets) {
        if (sheet.type === 'asset') sheet.source = withShortCustomProperties(withInlinedConstants(String(sheet.source)));
      }
      for (const file of Object.values(bundle)) {
        if (file.type === 'chunk' && /["'`]--[A-Za-z_]|var\(--/.test(file.code)) this.error(`${file.fileName} names a custom property`);
      }
    },
  };
}

/**
 * Dynamic imports as the engines make them. Vite wraps each in a helper that
 * first preloads the chunk's stylesheets and scripts; the page has one
 * stylesheet and loads no preloads (`cssCodeSplit` and `modulePreload` off),
 * so the helper is left with nothing to do but cost bytes.
 */
export function plainDynamicImports(): Plugin {
  return {
    name: 'tessaron:plain-dynamic-imports',
    apply: 'build',
    enforce: 'pre',
    load(id) {
      return id === '\0vite/preload-helper.js' ? 'export const __vitePreload = (load) => load();' : undefined;
    },
  };
}

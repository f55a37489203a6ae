// Build steps that make the page's files smaller where the minifiers cannot:
// the shell stores every file of the page, Brotli-compressed, inside its
// executable.
import { resolve } from 'node:path';
import type { Plugin } from 'vite';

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

export function shortCustomProperties(): Plugin {
  return {
    name: 'tessaron:short-custom-properties',
    apply: 'build',
    enforce: 'post',
    generateBundle(_options, bundle) {
      const sheets = Object.values(bundle).filter((file) => file.type === 'asset' && file.fileName.endsWith('.css'));
      if (sheets.length !== 1) this.error(`custom properties are renamed in one stylesheet, not ${sheets.length}`);
      for (const sheet of sheets) {
        if (sheet.type === 'asset') sheet.source = withShortCustomProperties(String(sheet.source));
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

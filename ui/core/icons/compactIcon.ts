// lucide's icon factory in a few lines: the page's build puts it in place of
// lucide-preact's own (bundlePlugins.ts), which goes through a context, a
// generic attribute builder and helpers for options the console never uses.
// It draws the very same <svg>, attribute for attribute, for every prop the
// library takes; the console has no LucideProvider, so the library's
// defaults are the only ones.
import type { LucideIcon, LucideIconNode, LucideProps } from 'lucide-preact';
import { h, toChildArray } from 'preact';

interface IconData {
  name: string;
  node: LucideIconNode[];
  size?: number;
  aliases?: string[];
}

const kebab = (name: string) => name.replace(/([a-z0-9])([A-Z])/g, '$1-$2').toLowerCase();

const labelled = (props: object) => Object.keys(props).some((name) => name.startsWith('aria-') || name === 'role' || name === 'title');

export function createLucideIcon(data: IconData | string, node?: LucideIconNode[]): LucideIcon {
  const icon: IconData = typeof data === 'string' ? { name: kebab(data), node: node!, size: 24 } : data;
  const names = [icon.name, ...(icon.aliases ?? [])].map((name) => `lucide-${name}`);
  const box = icon.size ?? 24;
  return function Icon({
    color = 'currentColor',
    size = 24,
    width = size,
    height = size,
    strokeWidth = 2,
    absoluteStrokeWidth = false,
    nonScalingStroke = false,
    class: classes = '',
    className = '',
    children,
    ...rest
  }: LucideProps) {
    const words = ['lucide', ...names, ...`${classes} ${className}`.split(' ')].filter(
      (word, at, all) => word !== '' && all.indexOf(word) === at,
    );
    const attributes = {
      xmlns: 'http://www.w3.org/2000/svg',
      width,
      height,
      viewBox: `0 0 ${box} ${box}`,
      fill: 'none',
      stroke: color,
      'stroke-width': absoluteStrokeWidth ? (Number(strokeWidth) * box) / Number(width) : strokeWidth,
      'stroke-linecap': 'round',
      'stroke-linejoin': 'round',
      class: words.join(' '),
      ...(children || labelled(rest) ? {} : { 'aria-hidden': 'true' }),
      ...rest,
    };
    const stroke = nonScalingStroke ? { 'vector-effect': 'non-scaling-stroke' } : {};
    return h('svg', attributes, [
      ...icon.node.map(([tag, own]) => h(tag, { ...stroke, ...own })),
      ...toChildArray(children),
    ]);
  };
}

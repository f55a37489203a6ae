import { render } from '@testing-library/preact';
import type { LucideIcon, LucideIconNode, LucideProps } from 'lucide-preact';
import { describe, expect, it } from 'vitest';
import { createLucideIcon } from './compactIcon';

// The library itself, not the tests' stand-in for it: the build draws with
// the compact factory what lucide-preact would have drawn.
const library = '../../node_modules/lucide-preact/dist/esm';
type Factory = (data: unknown, node?: LucideIconNode[]) => LucideIcon;
const lucide = async () => ((await import(/* @vite-ignore */ `${library}/createLucideIcon.mjs`)) as { default: Factory }).default;
const iconData = async (file: string) => ((await import(/* @vite-ignore */ `${library}/icons/${file}`)) as { __iconData: unknown }).__iconData;

const drawn = (Icon: LucideIcon, props: LucideProps, children?: string) =>
  render(<Icon {...props}>{children}</Icon>).container.innerHTML;

const cases: [string, LucideProps, string?][] = [
  ['no props', {}],
  ['a size', { size: 14 }],
  ['a width beside the size', { size: 14, width: 20 }],
  ['a colour and a stroke width', { color: 'red', strokeWidth: 1.5 }],
  ['an absolute stroke width', { size: 12, strokeWidth: 3, absoluteStrokeWidth: true }],
  ['a non-scaling stroke', { nonScalingStroke: true }],
  ['classes, repeated and spaced', { class: 'nav-icon  big', className: 'big lucide' }],
  ['an accessible name', { 'aria-label': 'Close', role: 'img' }],
  ['a title prop', { title: 'Close' }],
  ['other attributes', { id: 'x', style: 'opacity: .5', 'data-state': 'on' } as LucideProps],
  ['children', {}, 'Close'],
];

describe('createLucideIcon, compact', () => {
  it.each(['x.mjs', 'gamepad-2.mjs', 'alarm-clock-check.mjs'])('draws the icon data of %s as lucide does', async (file) => {
    const [library, data] = [await lucide(), await iconData(file)];
    for (const [name, props, children] of cases) {
      expect(drawn(createLucideIcon(data as Parameters<typeof createLucideIcon>[0]), props, children), name).toBe(
        drawn(library(data), props, children),
      );
    }
  });

  it('draws a named drawing as lucide does', async () => {
    const node: LucideIconNode[] = [['path', { d: 'M12 19h8' }], ['circle', { cx: '12', cy: '12', r: '3' }]];
    const library = await lucide();
    for (const [name, props, children] of cases) {
      expect(drawn(createLucideIcon('ServerTerminal', node), props, children), name).toBe(
        drawn(library('ServerTerminal', node), props, children),
      );
    }
  });
});

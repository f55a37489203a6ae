// How much of the page a step redraws, read from Preact's `vnode` option
// hook: a component that renders creates the elements it returns, one that
// is skipped creates none.
import { options, type VNode } from 'preact';

/** Runs `step` and counts the elements of each tag it created, e.g. `{ tr: 1, td: 5 }`. */
export async function elementsDrawn(step: () => Promise<unknown> | unknown): Promise<Record<string, number>> {
  const counts: Record<string, number> = {};
  const before = options.vnode;
  options.vnode = (vnode: VNode) => {
    if (typeof vnode.type === 'string') counts[vnode.type] = (counts[vnode.type] ?? 0) + 1;
    before?.(vnode);
  };
  try {
    await step();
  } finally {
    options.vnode = before;
  }
  return counts;
}

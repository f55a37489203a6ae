// Keeps the focus inside a view whose controls come and go: after a change
// of `deps`, when the focus has fallen to the page body or sits on a control
// of `root` that got disabled, it moves to `place()` (a heading of the view,
// say), or to the page's heading when that gives nothing.
import { useLayoutEffect, useRef } from 'preact/hooks';
import { canTakeFocus, focusTarget, returnFocus } from './focus';

export function useKeptFocus(root: { readonly current: HTMLElement | null }, place: () => HTMLElement | null | undefined, deps: readonly unknown[]): void {
  const mounted = useRef(false);
  useLayoutEffect(() => {
    if (!mounted.current) {
      mounted.current = true;
      return;
    }
    const active = document.activeElement;
    const inside = root.current?.contains(active) ?? false;
    if (active !== null && active !== document.body && !(inside && !canTakeFocus(active))) return;
    const target = place();
    if (target) focusTarget(target);
    else returnFocus(null);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, deps);
}

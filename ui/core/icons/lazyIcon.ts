// An icon whose drawing lives in a chunk of its own. It draws nothing until
// that chunk is in the page and the icon from then on; the chunk is fetched
// the first time the icon is drawn, once for the page's life.
import type { LucideIcon, LucideProps } from 'lucide-preact';
import { h } from 'preact';
import { useEffect, useState } from 'preact/hooks';

export function lazyIcon(fetch: () => Promise<LucideIcon>): LucideIcon {
  let loaded: LucideIcon | undefined;
  let pending: Promise<LucideIcon> | undefined;
  // A failed fetch is not remembered, so the next icon drawn tries again.
  const load = () =>
    (pending ??= fetch().then(
      (icon) => (loaded = icon),
      (failure: unknown) => {
        pending = undefined;
        throw failure;
      },
    ));

  return function LazyIcon(props: LucideProps) {
    const [icon, setIcon] = useState(() => loaded);
    useEffect(() => {
      if (icon) return;
      let shown = true;
      load().then(
        (ready) => shown && setIcon(() => ready),
        () => undefined,
      );
      return () => {
        shown = false;
      };
    }, []);
    return icon ? h(icon, props) : null;
  };
}

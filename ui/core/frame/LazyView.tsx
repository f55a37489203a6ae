import type { VNode } from 'preact';
import { useEffect, useState } from 'preact/hooks';
import { memoized, sameProps } from '../hooks/memoized';
import { ErrorBoundary } from './ErrorBoundary';
import { hasModule, loadedModule, loadModule, type InputsOf, type ModuleView, type ViewName } from './moduleLoader';
import { ViewFailure, ViewLoading } from './ViewStatus';

/**
 * What stands in a view's place while its files load: the styled status
 * line, the bare line, or nothing.
 */
export type LoadingLook = 'line' | 'plain' | 'none';

interface LazyViewProps<Name extends ViewName> {
  name: Name;
  inputs: InputsOf<Name>;
  loading: LoadingLook;
}

/**
 * A module view drawn once its code is in the page. A view
 * whose files cannot be fetched, or whose drawing throws, shows the failure
 * in its place; the rest of the frame carries on. A view that does not exist
 * yet shows nothing. It is drawn again only when one of its inputs changes.
 */
export const LazyView = memoized(
  LoadedView,
  (shown, next) => shown.name === next.name && shown.loading === next.loading && sameProps(shown.inputs, next.inputs),
) as <Name extends ViewName>(props: LazyViewProps<Name>) => VNode;

function LoadedView<Name extends ViewName>({ name, inputs, loading }: LazyViewProps<Name>) {
  const [view, setView] = useState<ModuleView<Name> | undefined>(() => loadedModule(name));
  const [failure, setFailure] = useState<{ cause: unknown } | undefined>();

  useEffect(() => {
    if (view || !hasModule(name)) return;
    let shown = true;
    loadModule(name).then(
      (loaded) => shown && setView(() => loaded),
      (cause: unknown) => shown && setFailure({ cause }),
    );
    return () => {
      shown = false;
    };
    // One instance shows one view for its whole life: the frame gives each page its own.
  }, []);

  if (!hasModule(name)) return null;
  if (view) {
    const View = view;
    return (
      <ErrorBoundary>
        <View {...inputs} />
      </ErrorBoundary>
    );
  }
  if (failure) return <ViewFailure failure={failure.cause} />;
  return loading === 'none' ? null : <ViewLoading look={loading} />;
}

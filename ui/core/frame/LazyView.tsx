import { useEffect, useState } from 'preact/hooks';
import { failureText } from '../request';
import { hasModule, loadedModule, loadModule, type InputsOf, type ModuleView, type ViewName } from './moduleLoader';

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
 * A module view drawn once its code and stylesheet are in the page. A view
 * whose files cannot be fetched shows the failure in its place; the rest of
 * the frame carries on. A view that does not exist yet shows nothing.
 */
export function LazyView<Name extends ViewName>({ name, inputs, loading }: LazyViewProps<Name>) {
  const [view, setView] = useState<ModuleView<Name> | undefined>(() => loadedModule(name));
  const [failure, setFailure] = useState('');

  useEffect(() => {
    if (view || !hasModule(name)) return;
    let shown = true;
    loadModule(name).then(
      (loaded) => shown && setView(() => loaded),
      (error: unknown) => shown && setFailure(failureText(error)),
    );
    return () => {
      shown = false;
    };
    // One instance shows one view for its whole life: the frame gives each page its own.
  }, []);

  if (!hasModule(name)) return null;
  if (view) {
    const View = view;
    return <View {...inputs} />;
  }
  if (failure) {
    return (
      <p role="alert" class="module-failure">
        {failure}
      </p>
    );
  }
  if (loading === 'none') return null;
  return (
    <p role="status" class={loading === 'line' ? 'module-loading' : undefined}>
      Loading…
    </p>
  );
}

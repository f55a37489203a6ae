// Module views that live in their own chunks. Each is fetched with its
// stylesheet the first time it is needed; the promise of a dynamic import
// resolves only once that stylesheet has loaded, and the loaded view is kept
// for the rest of the page's life. A view added by a later module is one
// more line in `moduleLoaders`.
import type { ComponentType } from 'preact';
import type { GameServerStatus } from '../dashboard/status';

/** The only inputs the frame hands to a module view. */
export interface HostInputs {
  staff?: true;
  query?: string;
  refresh?: number;
  mode?: 'overview' | 'servers' | 'logs';
  server?: GameServerStatus;
}

export type ViewName =
  | 'Communication'
  | 'Infrastructure'
  | 'Releases'
  | 'Security'
  | 'News'
  | 'Chat'
  | 'Boards'
  | 'Tickets'
  | 'Reports'
  | 'Recruitment'
  | 'Staff';

// Each view declares the subset of the inputs it takes, so the table cannot
// name one props type for all of them.
type ViewModule = { default: ComponentType<any> };

const moduleLoaders: Partial<Record<ViewName, () => Promise<ViewModule>>> = {
  Communication: () => import('../../modules/communication/Communication'),
  Infrastructure: () => import('../../modules/infrastructure/Infrastructure'),
};

export type ModuleView = ComponentType<HostInputs>;

const loaded = new Map<ViewName, ModuleView>();
const pending = new Map<ViewName, Promise<ModuleView>>();

export const hasModule = (name: ViewName): boolean => moduleLoaders[name] !== undefined;

/** The view if its files are already in the page. */
export const loadedModule = (name: ViewName): ModuleView | undefined => loaded.get(name);

/**
 * Fetches a view's files once. A failed fetch is not remembered, so the next
 * visit to the page tries again.
 */
export function loadModule(name: ViewName): Promise<ModuleView> {
  const view = loaded.get(name);
  if (view) return Promise.resolve(view);
  let loading = pending.get(name);
  if (!loading) {
    const loader = moduleLoaders[name];
    if (!loader) return Promise.reject(new Error(`No module view named ${name}`));
    loading = loader().then(
      (module) => {
        loaded.set(name, module.default);
        pending.delete(name);
        return module.default;
      },
      (failure: unknown) => {
        pending.delete(name);
        throw failure;
      },
    );
    pending.set(name, loading);
  }
  return loading;
}

/** Starts fetching views that the frame needs as soon as it is shown. */
export function prefetchModules(names: readonly ViewName[]): void {
  for (const name of names) if (hasModule(name)) loadModule(name).catch(() => undefined);
}
